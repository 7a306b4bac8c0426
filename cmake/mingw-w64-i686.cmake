# Cross toolchain for 32-bit Windows: mingw-w64 for i686, posix thread model.
#   cmake -G Ninja -S . -B build/windows-x86 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KORVANE_MINGW_TRIPLE i686-w64-mingw32)
# - SSE2 arithmetic instead of the x87 unit, whose 80-bit intermediates would round
#   differently from the 64-bit build and change pixels.
# - Hosts, the system's window and thread callbacks and code built by other compilers only
#   keep the stack 4-byte aligned on x86, while GCC assumes 16: every function that needs
#   more realigns its own frame.
# cmake/build-windows-boost.sh and build-windows-imagelibs.sh compile with the same flags.
set(KORVANE_TARGET_FLAGS "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
# Programs may use more than 2 GB (a large page through both filters); modules export
# their stdcall procedures (GenericProc) undecorated, as hosts look them up.
set(KORVANE_EXE_LINKER_FLAGS "-Wl,--large-address-aware")
set(KORVANE_MODULE_LINKER_FLAGS "-Wl,--kill-at")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
