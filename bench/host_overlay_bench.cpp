// What the host's overlay adds to a present of the 640 x 480 x 16 picture: the copy it keeps of
// every picture (nothing shown), and the copy with the PAUSED banner and a notice drawn over it.
#include "platform/host_overlay.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t W = 640, H = 480;

void run(benchmark::State& state, bool paused) {
    std::vector<uint16_t> pixels(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i * 40503u >> 3);
    const PlatformImage picture{reinterpret_cast<const uint8_t*>(pixels.data()), W, H, W * 2, 16};
    HostOverlay overlay{};
    host_overlay_set_paused(&overlay, paused);
    if (paused) host_overlay_notice(&overlay, "VOLUME 7/10");
    for (auto _ : state) {
        const PlatformImage shown = host_overlay_apply(&overlay, picture);
        benchmark::DoNotOptimize(shown.pixels);
        benchmark::ClobberMemory();
    }
}

void BM_OverlayNothingShown(benchmark::State& state) {
    run(state, false);
}
void BM_OverlayPausedWithNotice(benchmark::State& state) {
    run(state, true);
}

} // namespace

BENCHMARK(BM_OverlayNothingShown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlayPausedWithNotice)->Unit(benchmark::kMicrosecond);
