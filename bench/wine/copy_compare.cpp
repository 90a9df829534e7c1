// The background's one-block copy (640 x 480 at 16 bits) by the blitter's copy and by the C
// library's memcpy, in turns, in one program built natively and for Windows: run under Wine it
// shows whose copy a Windows build's frame pays for.
#include "runtime/screen/blit_kernels.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t BYTES = 640 * 480 * 2;
constexpr int32_t TURNS = 200, COPIES = 10;

template <typename Copy> double time_copies(Copy copy) {
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < COPIES; ++i) copy();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main() {
    std::vector<uint8_t> source(BYTES), target(BYTES);
    for (size_t i = 0; i < BYTES; ++i) source[i] = static_cast<uint8_t>(i * 131);
    const BlitKernels& kernels = blit_kernels();
    double ours = 0, library = 0;
    for (int32_t turn = 0; turn < TURNS; ++turn) {
        ours += time_copies([&] { kernels.copy(target.data(), source.data(), BYTES); });
        library += time_copies([&] { std::memcpy(target.data(), source.data(), BYTES); });
    }
    if (std::memcmp(target.data(), source.data(), BYTES) != 0) {
        std::fprintf(stderr, "the copies differ\n");
        return 1;
    }
    const double copies = double{TURNS} * COPIES;
    std::printf("kernels %s: ours %.2f us, memcpy %.2f us, ratio %.3f\n", kernels.name,
                ours / copies, library / copies, ours / library);
    return 0;
}
