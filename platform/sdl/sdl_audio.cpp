// The SDL audio device: 16-bit stereo at 44100 Hz from the runtime's mixer; silent with --nosound.
#include "platform/options.h"
#include "platform/sdl/sdl_internal.h"

namespace {

constexpr int AUDIO_CHANNELS = 2;
constexpr Uint16 AUDIO_BUFFER_FRAMES = 512; // about 12 ms of latency
constexpr int BYTES_PER_FRAME = AUDIO_CHANNELS * 2;

struct AudioState {
    SDL_AudioDeviceID device;
    PlatformAudioPull pull;
    void* user;
};

AudioState audio = {0, nullptr, nullptr};

// SDL's audio thread, with the device lock held: the mixer fills the whole buffer.
void audio_callback(void*, Uint8* stream, int length) {
    int32_t frames = length / BYTES_PER_FRAME;
    if (audio.pull) {
        audio.pull(reinterpret_cast<int16_t*>(stream), frames, audio.user);
    } else {
        SDL_memset(stream, 0, static_cast<size_t>(length));
    }
}

} // namespace

bool sdl_audio_open(PlatformAudioPull pull, void* user) {
    if (audio.device) {
        sdl_audio_lock();
        audio.pull = pull;
        audio.user = user;
        sdl_audio_unlock();
        return true;
    }
    // --nosound: SDL's dummy driver takes the mixed output at the real rate and drops it, so
    // the game runs as with a sound card, whatever SDL_AUDIODRIVER says.
    if (platform_options().no_sound) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audio.pull = pull;
    audio.user = user;
    SDL_AudioSpec wanted{};
    wanted.freq = PLATFORM_AUDIO_RATE;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = AUDIO_CHANNELS;
    wanted.samples = AUDIO_BUFFER_FRAMES;
    wanted.callback = audio_callback;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware plays.
    audio.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!audio.device) {
        audio.pull = nullptr;
        audio.user = nullptr;
        return false;
    }
    SDL_PauseAudioDevice(audio.device, 0);
    return true;
}

void sdl_audio_lock() {
    if (audio.device) SDL_LockAudioDevice(audio.device);
}

void sdl_audio_unlock() {
    if (audio.device) SDL_UnlockAudioDevice(audio.device);
}
