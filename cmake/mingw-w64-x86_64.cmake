# Cross-compiling for 64-bit Windows with Debian's MinGW-w64, posix threads
# (std::thread and std::mutex need them; the win32 flavour has neither).
# UROK_WIN_PREFIX (a cache variable or the environment) names the folder with
# Qt and libsodium built for Windows (scripts/windows/build-windows.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_host}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_host}-windres)
set(CMAKE_AR ${mingw_host}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${mingw_host}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT UROK_WIN_PREFIX AND DEFINED ENV{UROK_WIN_PREFIX})
  set(UROK_WIN_PREFIX $ENV{UROK_WIN_PREFIX})
endif()
set(UROK_WIN_PREFIX "${UROK_WIN_PREFIX}" CACHE PATH "Qt and libsodium for Windows")
# try_compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES UROK_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_host} ${UROK_WIN_PREFIX})
# Programs (moc, rcc, uic) are the host's; libraries, headers and packages
# only ever the Windows ones, never the Linux system's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config (libsodium) looks in the Windows prefix alone.
set(ENV{PKG_CONFIG_LIBDIR} "${UROK_WIN_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")
