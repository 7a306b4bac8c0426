# Where the Windows library builds (cmake/build-windows-*.sh) keep their results, outside
# the clone: $KORVANE_CACHE, or ~/.cache/korvane.
if(DEFINED ENV{KORVANE_CACHE} AND NOT "$ENV{KORVANE_CACHE}" STREQUAL "")
  set(KORVANE_CACHE_ROOT "$ENV{KORVANE_CACHE}")
else()
  set(KORVANE_CACHE_ROOT "$ENV{HOME}/.cache/korvane")
endif()
