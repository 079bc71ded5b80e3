# Cross build for 64-bit Windows with Debian's mingw-w64 GCC (posix threads) against the Windows
# dependency set that scripts/windows-deps unpacks (Qt, QCoro, QtKeychain built for the target).
# The test programs run through Wine: CTest starts each one with scripts/wine-run.
#
# The set's folder comes from TARNWICK_WINDOWS_PREFIX (environment or cache); without it the
# newest set under ~/.cache/tarnwick is taken.
if(NOT TARNWICK_WINDOWS_PREFIX)
  if(DEFINED ENV{TARNWICK_WINDOWS_PREFIX})
    set(TARNWICK_WINDOWS_PREFIX "$ENV{TARNWICK_WINDOWS_PREFIX}")
  else()
    if(DEFINED ENV{XDG_CACHE_HOME})
      set(_tarnwick_cache "$ENV{XDG_CACHE_HOME}/tarnwick")
    else()
      set(_tarnwick_cache "$ENV{HOME}/.cache/tarnwick")
    endif()
    file(GLOB _tarnwick_sets LIST_DIRECTORIES true "${_tarnwick_cache}/mingw-deps-*")
    list(FILTER _tarnwick_sets EXCLUDE REGEX "(\\.partial|\\.tmp|-work)$")
    list(SORT _tarnwick_sets)
    list(POP_BACK _tarnwick_sets TARNWICK_WINDOWS_PREFIX)
  endif()
endif()
if(NOT EXISTS "${TARNWICK_WINDOWS_PREFIX}/lib/cmake/Qt6/qt.toolchain.cmake")
  message(FATAL_ERROR "No Windows dependency set found (run scripts/windows-deps, or set TARNWICK_WINDOWS_PREFIX)")
endif()
set(TARNWICK_WINDOWS_PREFIX "${TARNWICK_WINDOWS_PREFIX}" CACHE PATH "The Windows dependency set")
# try_compile projects see the same set.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARNWICK_WINDOWS_PREFIX)

# Qt's own toolchain file sets the compilers (through the set's toolchain-mingw.cmake), the search
# roots and the host tools.
include("${TARNWICK_WINDOWS_PREFIX}/lib/cmake/Qt6/qt.toolchain.cmake")
set(QT_HOST_PATH "/usr" CACHE PATH "Host Qt for moc, rcc and uic")
set(QT_HOST_PATH_CMAKE_DIR "/usr/lib/x86_64-linux-gnu/cmake" CACHE PATH "Host Qt's CMake folder")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run")
