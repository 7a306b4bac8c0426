# Where the Windows library builds (cmake/build-windows-*.sh) keep their results, outside
# the clone: $KORVANE_CACHE, or ~/.cache/korvane.
if(DEFINED ENV{KORVANE_CACHE} AND NOT "$ENV{KORVANE_CACHE}" STREQUAL "")
  set(KORVANE_CACHE_ROOT "$ENV{KORVANE_CACHE}")
else()
  set(KORVANE_CACHE_ROOT "$ENV{HOME}/.cache/korvane")
endif()
# The 32-bit Windows libraries live beside the 64-bit ones, with -i686 in their names.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(KORVANE_CACHE_ARCH "-i686")
else()
  set(KORVANE_CACHE_ARCH "")
endif()
