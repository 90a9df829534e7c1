# What both MinGW-w64 toolchain files share: compilers, search roots, static linking, Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VELLANOR_MINGW_TRIPLET})

# The -posix variants ship std::thread and std::mutex; the -win32 ones do not.
find_program(VELLANOR_MINGW_CXX NAMES ${VELLANOR_MINGW_TRIPLET}-g++-posix
                                      ${VELLANOR_MINGW_TRIPLET}-g++ REQUIRED)
find_program(VELLANOR_MINGW_CC NAMES ${VELLANOR_MINGW_TRIPLET}-gcc-posix
                                     ${VELLANOR_MINGW_TRIPLET}-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${VELLANOR_MINGW_CXX})
set(CMAKE_C_COMPILER ${VELLANOR_MINGW_CC}) # GoogleTest's build enables C
set(CMAKE_RC_COMPILER ${VELLANOR_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELLANOR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libstdc++, libgcc, winpthread or zlib DLLs beside the program: everything is linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(ZLIB_USE_STATIC_LIBS ON) # libz.a, not the import library of zlib1.dll

# Programs of the build (tests, the replay tool) run through Wine in a prefix of their own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine/wine-run)
