// The SDL audio device: 16-bit stereo at 44100 Hz from the runtime's mixer at the player's
// volume; silent with --nosound, and where no sound device opens.
#include "platform/host_keys.h"
#include "platform/sdl/sdl_internal.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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
std::atomic<int32_t> output_gain{65536}; // host_volume_gain's scale: as mixed

// SDL's audio thread, with the device lock held: the mixer fills the whole buffer.
void audio_callback(void*, Uint8* stream, int length) {
    int32_t frames = length / BYTES_PER_FRAME;
    if (audio.pull) {
        auto* samples = reinterpret_cast<int16_t*>(stream);
        audio.pull(samples, frames, audio.user);
        host_volume_apply(samples, frames * AUDIO_CHANNELS, output_gain.load());
    } else {
        SDL_memset(stream, 0, static_cast<size_t>(length));
    }
}

// The sound library's own diagnostics (ALSA's "cannot find card" and the like) go to the
// process's standard error; while SDL looks for a device that is pointed at /dev/null, and the
// peer says in one line of its own what failed.
struct QuietStderr {
    int saved;
};

QuietStderr quiet_stderr() {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
    return {saved};
}

void restore_stderr(QuietStderr quiet) {
    if (quiet.saved < 0) return;
    dup2(quiet.saved, STDERR_FILENO);
    close(quiet.saved);
}

void say_no_device(const char* why) {
    std::fprintf(stderr, "vellanor: no sound device (%s): the game plays without sound\n",
                 why && *why ? why : "none found");
}

// Initialises SDL's audio and opens its default device with the library's diagnostics kept off
// standard error; 0 when there is none.
SDL_AudioDeviceID open_device(const SDL_AudioSpec& wanted, SDL_AudioSpec* obtained) {
    const QuietStderr quiet = quiet_stderr();
    SDL_AudioDeviceID device = 0;
    if (SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        // No changes allowed: SDL converts to whatever the hardware plays.
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, obtained, 0);
    }
    restore_stderr(quiet);
    return device;
}

// SDL's dummy driver in place of whatever SDL_AUDIODRIVER names: it takes the mixed output at
// the real rate and drops it, so the game runs as with a sound card.
void use_silent_driver() {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

} // namespace

void sdl_audio_set_gain(int32_t gain) {
    output_gain.store(gain);
}

bool sdl_audio_open(PlatformAudioPull pull, void* user) {
    if (audio.device) {
        sdl_audio_lock();
        audio.pull = pull;
        audio.user = user;
        sdl_audio_unlock();
        return true;
    }
    const PlatformSettings& settings = sdl_settings();
    if (settings.no_sound) use_silent_driver();
    sdl_audio_set_gain(host_volume_gain(settings));
    audio.pull = pull;
    audio.user = user;
    SDL_AudioSpec wanted{};
    wanted.freq = PLATFORM_AUDIO_RATE;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = AUDIO_CHANNELS;
    wanted.samples = AUDIO_BUFFER_FRAMES;
    wanted.callback = audio_callback;
    SDL_AudioSpec obtained{};
    audio.device = open_device(wanted, &obtained);
    if (!audio.device && !settings.no_sound) {
        // No sound device is no reason to stop a game that plays well silently: one line says
        // so, and the sounds play into the dummy driver.
        say_no_device(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        use_silent_driver();
        audio.device = open_device(wanted, &obtained);
    }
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
