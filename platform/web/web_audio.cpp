// Sound of the browser host: the page's Web Audio output pulls 44100 Hz stereo from the mixer.
// The page has one thread, so the audio lock is the contract's default: nothing.
#include "platform/host_keys.h"
#include "platform/web/web_internal.h"

#include <emscripten.h>

#include <array>
#include <cstring>

namespace {

constexpr int32_t MAX_PULL_FRAMES = 8192;

struct WebAudio {
    PlatformAudioPull pull;
    void* user;
    int32_t gain; // host_volume_gain's scale: 65536 as mixed
    std::array<int16_t, MAX_PULL_FRAMES * 2> samples;
};

WebAudio audio{nullptr, nullptr, 65536, {}};

// clang-format off
// The page pulls through this closure, which reads the mixed samples out of the heap.
EM_JS(void, page_audio_open, (int32_t rate), {
    VellanorPage.audioOpen(rate, function(frames) {
        var at = _web_audio_fill(frames) >> 1;
        return HEAP16.subarray(at, at + frames * 2);
    });
});
// clang-format on

} // namespace

// Called by the page's audio callback on the page's one thread, between the game's frames:
// the mixer is never in use then, so no lock is needed.
extern "C" EMSCRIPTEN_KEEPALIVE const int16_t* web_audio_fill(int32_t frames) {
    if (frames > MAX_PULL_FRAMES) frames = MAX_PULL_FRAMES;
    if (frames < 0) frames = 0;
    if (audio.pull) {
        audio.pull(audio.samples.data(), frames, audio.user);
        host_volume_apply(audio.samples.data(), frames * 2, audio.gain);
    } else {
        std::memset(audio.samples.data(), 0, sizeof(int16_t) * 2 * static_cast<size_t>(frames));
    }
    return audio.samples.data();
}

bool web_audio_open(PlatformAudioPull pull, void* user) {
    audio.pull = pull;
    audio.user = user;
    page_audio_open(PLATFORM_AUDIO_RATE);
    return true;
}

void web_audio_set_gain(int32_t gain) {
    audio.gain = gain;
}
