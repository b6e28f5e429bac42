# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix), linked
# statically so the programs run under Wine or on Windows without the toolchain's DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_triple} "${CMAKE_BINARY_DIR}/mingw-prefix")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the cross-built libraries (scripts/windows-deps.sh), never the host's, and
# names their dependencies too, as static linking needs.
# The environment outlives this file: the compiler checks, which read it again from a folder of
# their own, must not point it there.
get_property(_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT _in_try_compile)
  set(ENV{PKG_CONFIG_LIBDIR} "${CMAKE_BINARY_DIR}/mingw-prefix/lib/pkgconfig:/usr/${_triple}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(PKG_CONFIG_ARGN --static)

# -O2 as the Linux build: at -O3, Debian's mingw GCC 12 reports array bounds errors that are not
# there, in nlohmann/json's comparisons inlined from libstdc++'s tuple.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags used by the C++ compiler during release builds.")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest runs the .exe files through Wine; the caller sets up the prefix (scripts/windows-stage.sh).
find_program(SORREL_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
if(SORREL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${SORREL_WINE}")
endif()
