# Cross-builds the 32-bit Windows program with MinGW-w64; tests and tools run under Wine.
set(VELLANOR_MINGW_TRIPLET i686-w64-mingw32)
# The effect kernels use SSE2 on every x86; every processor Windows runs on today has it.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
