// Fuzzes the BMP loader in all three modes on 8-, 16-, 24- and 32-bit displays, then draws the
// result. The whole input is the file (so the generated bitmaps are seeds as they are); its last
// byte also picks the mode and the display depth.
#include "fuzz/fuzz_support.h"

#include "runtime/screen/screen.h"

namespace {

constexpr int32_t depths[] = {8, 16, 24, 32};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz_runtime_once();
    static bool ready = false;
    static int32_t open_depth = 0;
    if (!ready) {
        ready = true;
        sprites_init(3);
    }
    uint8_t pick = data[size - 1];
    int32_t mode = pick % 3;
    int32_t depth = depths[(pick / 3) % 4];
    if (depth != open_depth) {
        screen_close();
        screen_open(64, 48, depth, "fuzz");
        open_depth = depth;
    }
    const char* path = fuzz_write_file(data, size);
    if (sprite_load(1, mode, path)) {
        sprite_show(1, -3, -2);
        sprite_show_keyed(1, 60, 40);
        fx_shadow(1, 5, 5);
        fx_light_map(1, -7, 9);
        fx_translucent(1, 2, 2, 100);
    }
    sprite_free(1);
    return 0;
}
