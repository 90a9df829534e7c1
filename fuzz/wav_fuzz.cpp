// Fuzzes the WAV loader, then plays what loaded for a few frames of mixing.
#include "fuzz/fuzz_support.h"

#include "runtime/screen/screen.h"
#include "runtime/sound/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_once();
    static bool ready = false;
    if (!ready) {
        ready = true;
        sprites_init(1);
        screen_open(16, 16, 16, "fuzz");
        sounds_init(2);
    }
    const char* path = fuzz_write_file(data, size);
    if (sound_load(1, path)) {
        sound_play(1);
        for (int i = 0; i < 3; ++i) screen_flip();
        sound_stop(1);
    }
    sound_free(1);
    return 0;
}
