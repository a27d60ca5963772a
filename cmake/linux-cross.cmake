# Cross build for Linux on another processor with Debian's cross compilers; the tests run under
# qemu user emulation. Needs g++-TARGET and qemu-user.
#   cmake -S . -B build-TARGET --toolchain cmake/linux-cross.cmake -DTIRVO_TARGET=TARGET
# TARGET is a Debian cross triplet: aarch64-linux-gnu, i686-linux-gnu, s390x-linux-gnu, ...
if(NOT TIRVO_TARGET)
  message(FATAL_ERROR "linux-cross.cmake needs -DTIRVO_TARGET=<triplet>, e.g. i686-linux-gnu")
endif()
# The compiler checks run in projects of their own, which need the target too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TIRVO_TARGET)

string(REGEX MATCH "^[^-]+" processor ${TIRVO_TARGET})
# qemu names the 32-bit x86 emulator after the architecture, not after the processor.
string(REGEX REPLACE "^i[3-6]86$" "i386" emulated ${processor})

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_C_COMPILER ${TIRVO_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${TIRVO_TARGET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${TIRVO_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${emulated} -L /usr/${TIRVO_TARGET})
