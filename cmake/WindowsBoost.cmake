# Boost for the Windows cross build: static libraries made by cmake/build-windows-boost.sh
# and cached outside the clone. Defines Boost::headers, Boost::thread and Boost::filesystem
# (plus Boost::system, header-only, and Boost::chrono, which Boost.Thread needs on Win32).
include(${CMAKE_CURRENT_LIST_DIR}/CacheRoot.cmake)
set(KORVANE_WIN_BOOST_DIR "${KORVANE_CACHE_ROOT}/boost-mingw${KORVANE_CACHE_ARCH}-1.74" CACHE PATH
    "Static mingw Boost built by cmake/build-windows-boost.sh")

set(_korvane_boost_libs thread chrono filesystem)
foreach(_lib IN LISTS _korvane_boost_libs)
  if(NOT EXISTS "${KORVANE_WIN_BOOST_DIR}/lib/libboost_${_lib}.a")
    message(FATAL_ERROR
      "Windows Boost not found: ${KORVANE_WIN_BOOST_DIR}/lib/libboost_${_lib}.a is missing.\n"
      "Build it once (a minute, cached outside the clone) with:\n"
      "  ${CMAKE_CURRENT_LIST_DIR}/build-windows-boost.sh ${CMAKE_SYSTEM_PROCESSOR}\n"
      "or point -DKORVANE_WIN_BOOST_DIR=... at an existing build.")
  endif()
endforeach()
if(NOT EXISTS "${KORVANE_WIN_BOOST_DIR}/include/boost/version.hpp")
  message(FATAL_ERROR "Windows Boost headers missing: ${KORVANE_WIN_BOOST_DIR}/include/boost "
    "should link to the system's boost headers; rerun ${CMAKE_CURRENT_LIST_DIR}/build-windows-boost.sh")
endif()

if(NOT TARGET Boost::headers)
  add_library(Boost::headers INTERFACE IMPORTED)
  # Imported include folders count as system ones, so Boost's own warnings stay quiet.
  set_target_properties(Boost::headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${KORVANE_WIN_BOOST_DIR}/include"
    INTERFACE_COMPILE_DEFINITIONS "BOOST_ALL_NO_LIB")
  add_library(Boost::boost INTERFACE IMPORTED)
  set_target_properties(Boost::boost PROPERTIES INTERFACE_LINK_LIBRARIES Boost::headers)
  add_library(Boost::system INTERFACE IMPORTED)
  set_target_properties(Boost::system PROPERTIES INTERFACE_LINK_LIBRARIES Boost::headers)

  add_library(Boost::chrono STATIC IMPORTED)
  set_target_properties(Boost::chrono PROPERTIES
    IMPORTED_LOCATION "${KORVANE_WIN_BOOST_DIR}/lib/libboost_chrono.a"
    INTERFACE_COMPILE_DEFINITIONS "BOOST_CHRONO_STATIC_LINK=1"
    INTERFACE_LINK_LIBRARIES Boost::headers)

  add_library(Boost::thread STATIC IMPORTED)
  set_target_properties(Boost::thread PROPERTIES
    IMPORTED_LOCATION "${KORVANE_WIN_BOOST_DIR}/lib/libboost_thread.a"
    INTERFACE_COMPILE_DEFINITIONS "BOOST_THREAD_USE_LIB=1"
    INTERFACE_LINK_LIBRARIES "Boost::chrono;Boost::headers")

  add_library(Boost::filesystem STATIC IMPORTED)
  # unique_path draws its random bytes from BCrypt.
  set_target_properties(Boost::filesystem PROPERTIES
    IMPORTED_LOCATION "${KORVANE_WIN_BOOST_DIR}/lib/libboost_filesystem.a"
    INTERFACE_COMPILE_DEFINITIONS "BOOST_FILESYSTEM_STATIC_LINK=1"
    INTERFACE_LINK_LIBRARIES "Boost::headers;bcrypt")
endif()
