# The image-file libraries behind host/ImageFile: libspng (with zlib) and libtiff, as one
# target, korvane::imagelibs. Natively Debian's -dev packages; for Windows the static
# libraries cmake/build-windows-imagelibs.sh builds from Debian's sources and caches.
add_library(korvane_imagelibs INTERFACE)
add_library(korvane::imagelibs ALIAS korvane_imagelibs)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/CacheRoot.cmake)
  set(KORVANE_WIN_IMAGELIBS_DIR "${KORVANE_CACHE_ROOT}/imagelibs-mingw${KORVANE_CACHE_ARCH}-1" CACHE PATH
      "Static mingw zlib, libspng and libtiff built by cmake/build-windows-imagelibs.sh")
  foreach(_lib tiff spng z)
    if(NOT EXISTS "${KORVANE_WIN_IMAGELIBS_DIR}/lib/lib${_lib}.a")
      message(FATAL_ERROR
        "Windows image libraries not found: ${KORVANE_WIN_IMAGELIBS_DIR}/lib/lib${_lib}.a is missing.\n"
        "Build them once (about two minutes, cached outside the clone) with:\n"
        "  ${CMAKE_CURRENT_LIST_DIR}/build-windows-imagelibs.sh ${CMAKE_SYSTEM_PROCESSOR}")
    endif()
  endforeach()
  # The order matters to a static link: libtiff and libspng need zlib after them.
  target_include_directories(korvane_imagelibs SYSTEM INTERFACE "${KORVANE_WIN_IMAGELIBS_DIR}/include")
  target_compile_definitions(korvane_imagelibs INTERFACE SPNG_STATIC)
  target_link_libraries(korvane_imagelibs INTERFACE
    "${KORVANE_WIN_IMAGELIBS_DIR}/lib/libtiff.a"
    "${KORVANE_WIN_IMAGELIBS_DIR}/lib/libspng.a"
    "${KORVANE_WIN_IMAGELIBS_DIR}/lib/libz.a")
else()
  find_package(TIFF REQUIRED)
  find_path(SPNG_INCLUDE_DIR spng.h REQUIRED)
  find_library(SPNG_LIBRARY spng REQUIRED)
  target_include_directories(korvane_imagelibs SYSTEM INTERFACE "${SPNG_INCLUDE_DIR}")
  target_link_libraries(korvane_imagelibs INTERFACE TIFF::TIFF "${SPNG_LIBRARY}")
endif()
