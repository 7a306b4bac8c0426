# What the two Windows cross toolchains share: mingw-w64 with the posix thread model. The
# including file sets CMAKE_SYSTEM_PROCESSOR, KORVANE_MINGW_TRIPLE and, where the target
# needs them, KORVANE_TARGET_FLAGS and extra linker flags for programs and modules.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${KORVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVANE_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${KORVANE_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${KORVANE_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# Look for libraries, headers and packages only in the mingw sysroot, so nothing built for
# Linux leaks in; host programs (windres, scripts) still come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KORVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(KORVANE_TARGET_FLAGS)
  set(CMAKE_C_FLAGS_INIT "${KORVANE_TARGET_FLAGS}")
  set(CMAKE_CXX_FLAGS_INIT "${KORVANE_TARGET_FLAGS}")
endif()

# Link the C/C++ runtime and winpthread statically: the modules and pihost.exe must import
# only Windows system DLLs. -static alone covers winpthread (which the posix thread model
# pulls in); the other two make it explicit for libgcc and libstdc++.
set(KORVANE_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
string(STRIP "${KORVANE_STATIC_RUNTIME} ${KORVANE_EXE_LINKER_FLAGS}" CMAKE_EXE_LINKER_FLAGS_INIT)
string(STRIP "${KORVANE_STATIC_RUNTIME} ${KORVANE_MODULE_LINKER_FLAGS}" CMAKE_SHARED_LINKER_FLAGS_INIT)
string(STRIP "${KORVANE_STATIC_RUNTIME} ${KORVANE_MODULE_LINKER_FLAGS}" CMAKE_MODULE_LINKER_FLAGS_INIT)

# Lets CTest and try_run start the Windows programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
