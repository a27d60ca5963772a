# Cross-compiles for 64-bit Windows with Debian's mingw-w64 toolchain (g++-mingw-w64-x86-64):
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake -DTIRVO_BUILD_TESTS=OFF
# The posix thread model of the compilers gives the C++ threads GoogleTest needs.
# A build that runs the Windows programs on this machine (for instance under wine) can add
# -DCMAKE_CROSSCOMPILING_EMULATOR=... on the command line.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TIRVO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TIRVO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TIRVO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TIRVO_MINGW_TRIPLET}-windres)

# Libraries and headers come from the cross toolchain's root only; programs run on this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TIRVO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
