# Cross-builds for Windows with Debian's MinGW-w64 (the POSIX-threads compilers); included by
# the toolchain file of each architecture, which sets TOLMO_MINGW_TRIPLET,
# CMAKE_SYSTEM_PROCESSOR and TOLMO_WINE_LOADER_NAME. The tests then run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${TOLMO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLMO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLMO_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TOLMO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Stack protection, with MinGW's libssp linked in like the runtime libraries; no build
# folder in what is compiled, and no time stamp in the program file's header, so that two
# builds of one source in two folders give the same file.
set(tolmo_flags "-fstack-protector-strong")
# The build folder last, as the last map that fits a path is the one taken.
foreach(folder ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    string(APPEND tolmo_flags " \"-ffile-prefix-map=${folder}=.\"")  # quoted for the shell
endforeach()
set(CMAKE_C_FLAGS_INIT "${tolmo_flags}")
set(CMAKE_CXX_FLAGS_INIT "${tolmo_flags}")
# The programs carry the runtime libraries they need, so that Wine finds them. Terminal
# server aware, as every program that keeps to its own user's files may be.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ \
-fstack-protector-strong -Wl,--tsaware -Wl,--no-insert-timestamp")
# Wine's loader for this architecture, called directly: with the 32-bit loader installed,
# Debian's wine launcher starts a 64-bit program through another process.
find_program(TOLMO_WINE_LOADER NAMES ${TOLMO_WINE_LOADER_NAME} PATHS /usr/lib/wine
             NO_DEFAULT_PATH)
# The test programs run through wine_run.sh, which starts again a program that Wine ended
# before it ran.
set(CMAKE_CROSSCOMPILING_EMULATOR bash ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh ${TOLMO_WINE_LOADER})
