// DirectSound: one device object for the process with its primary buffer at 44100 Hz, 16 bits,
// stereo, and one secondary buffer per loaded sound holding the whole sound in the file's own
// format, mixed by the device. A player without sound (no_sound), or a machine where DirectSound
// cannot be set up, gets the shared mixer's voices on the silent device instead.
#include "platform/win32/win32_audio.h"
#include "platform/mixer_sounds.h"
#include "platform/win32/win32_internal.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr DWORD FRAME_BYTES = 4; // 16-bit stereo
constexpr DWORD SOUND_FLAGS = DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
// The primary buffer takes a volume, so that the host's mute and volume keys turn the whole
// device's output; at full volume it is never set, and what plays is what the device mixes.
constexpr DWORD PRIMARY_FLAGS = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
constexpr int32_t GAIN_FULL = 65536;

struct Win32Audio {
    Win32SoundCreate create; // null: DirectSoundCreate
    LPDIRECTSOUND sound;
    LPDIRECTSOUNDBUFFER primary;
    bool no_device; // DirectSound could not be set up: the sounds play on the silent device
    int32_t gain = GAIN_FULL; // the host's volume, 0..65536 (as mixed at GAIN_FULL), on the primary

    // The latency probe: from a sound_play to that sound's play cursor leaving its start.
    PlatformSound* probed; // the last sound played and not yet heard, null for none
    int64_t started_at;
    Win32AudioLatency latency;
};

Win32Audio audio{};

} // namespace

// One loaded sound: its secondary buffer and the buffer's size.
struct PlatformSound {
    LPDIRECTSOUNDBUFFER buffer;
    DWORD bytes;
};

namespace {

WAVEFORMATEX output_format() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = PLATFORM_AUDIO_RATE;
    format.nAvgBytesPerSec = PLATFORM_AUDIO_RATE * FRAME_BYTES;
    format.nBlockAlign = FRAME_BYTES;
    format.wBitsPerSample = 16;
    return format;
}

// A gain of 0..65536 as DirectSound's attenuation in hundredths of a decibel.
LONG volume_of(int32_t gain) {
    if (gain <= 0) return DSBVOLUME_MIN;
    if (gain >= GAIN_FULL) return DSBVOLUME_MAX;
    const double hundredths = 2000.0 * std::log10(static_cast<double>(gain) / GAIN_FULL);
    return hundredths < DSBVOLUME_MIN ? DSBVOLUME_MIN : static_cast<LONG>(std::lround(hundredths));
}

void apply_gain() {
    if (audio.primary) audio.primary->SetVolume(volume_of(audio.gain));
}

HRESULT create_device(LPDIRECTSOUND* sound) {
    if (audio.create) return audio.create(nullptr, reinterpret_cast<void**>(sound), nullptr);
    return DirectSoundCreate(nullptr, sound, nullptr);
}

bool silent() {
    return audio.no_device || win32_display().settings.no_sound;
}

// The DirectSound device with its primary buffer at the output format; the DirectSound call that
// failed otherwise, with nothing kept.
const char* open_direct_sound() {
    LPDIRECTSOUND sound = nullptr;
    if (create_device(&sound) != DS_OK || !sound) return "DirectSoundCreate";
    HWND window = GetForegroundWindow();
    if (!window) window = GetDesktopWindow();
    if (sound->SetCooperativeLevel(window, DSSCL_PRIORITY) != DS_OK) {
        sound->Release();
        return "SetCooperativeLevel";
    }
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = PRIMARY_FLAGS;
    LPDIRECTSOUNDBUFFER primary = nullptr;
    if (sound->CreateSoundBuffer(&description, &primary, nullptr) != DS_OK || !primary) {
        sound->Release();
        return "the primary buffer";
    }
    WAVEFORMATEX format = output_format();
    primary->SetFormat(&format);
    audio.sound = sound;
    audio.primary = primary;
    if (audio.gain < GAIN_FULL) apply_gain();
    return nullptr;
}

void probe_record(double ms) {
    Win32AudioLatency& l = audio.latency;
    if (l.count == 0 || ms < l.min_ms) l.min_ms = ms;
    if (l.count == 0 || ms > l.max_ms) l.max_ms = ms;
    l.total_ms += ms;
    ++l.count;
}

} // namespace

bool win32_sound_device_open() {
    if (silent()) return mixer_sound_device_open();
    if (audio.sound) return true;
    const char* failed = open_direct_sound();
    if (!failed) return true;
    // No sound device is no reason to stop a game that plays well silently: one line says so,
    // and the sounds play on the silent device.
    std::fprintf(stderr, "vellanor: no sound device (%s failed): the game plays without sound\n",
                 failed);
    std::fflush(stderr);
    audio.no_device = true;
    return mixer_sound_device_open();
}

void win32_audio_set_gain(int32_t gain) {
    if (gain == audio.gain) return;
    audio.gain = gain;
    apply_gain();
}

PlatformSound* win32_sound_create(const PlatformWaveFormat* format, uint32_t bytes) {
    if (silent()) return mixer_sound_create(format, bytes);
    if (!audio.sound || !format) return nullptr;
    WAVEFORMATEX wave{};
    wave.wFormatTag = format->format_tag;
    wave.nChannels = format->channels;
    wave.nSamplesPerSec = format->samples_per_second;
    wave.nAvgBytesPerSec = format->bytes_per_second;
    wave.nBlockAlign = format->block_align;
    wave.wBitsPerSample = format->bits_per_sample;
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = SOUND_FLAGS;
    description.dwBufferBytes = bytes;
    description.lpwfxFormat = &wave;
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    if (audio.sound->CreateSoundBuffer(&description, &buffer, nullptr) != DS_OK || !buffer) {
        return nullptr;
    }
    return new PlatformSound{buffer, bytes};
}

// The whole buffer as one region, as Lock gives it for offset 0 and the buffer's size.
void* win32_sound_lock(PlatformSound* sound) {
    if (silent()) return mixer_sound_lock(sound);
    void* first = nullptr;
    void* second = nullptr;
    DWORD first_bytes = 0, second_bytes = 0;
    if (sound->buffer->Lock(0, sound->bytes, &first, &first_bytes, &second, &second_bytes, 0) !=
        DS_OK) {
        return nullptr;
    }
    if (first && first_bytes == sound->bytes) return first;
    sound->buffer->Unlock(first, first_bytes, second, second_bytes);
    return nullptr;
}

void win32_sound_unlock(PlatformSound* sound, void* region) {
    if (silent()) {
        mixer_sound_unlock(sound, region);
        return;
    }
    sound->buffer->Unlock(region, sound->bytes, nullptr, 0);
}

void win32_sound_play(PlatformSound* sound) {
    if (silent()) {
        mixer_sound_play(sound);
        return;
    }
    sound->buffer->Stop();
    sound->buffer->SetCurrentPosition(0);
    sound->buffer->Play(0, 0, 0);
    if (!audio.probed) audio.started_at = win32_counter();
    audio.probed = sound;
}

void win32_sound_stop(PlatformSound* sound) {
    if (silent()) {
        mixer_sound_stop(sound);
        return;
    }
    sound->buffer->Stop();
    sound->buffer->SetCurrentPosition(0);
}

void win32_sound_release(PlatformSound* sound) {
    if (silent()) {
        mixer_sound_release(sound);
        return;
    }
    if (audio.probed == sound) audio.probed = nullptr;
    sound->buffer->Release();
    delete sound;
}

int64_t win32_sound_position(PlatformSound* sound, bool* playing) {
    LPDIRECTSOUNDBUFFER buffer = sound->buffer;
    DWORD status = 0, play = 0, write = 0;
    if (buffer->GetStatus(&status) != DS_OK) return -1;
    if (playing) *playing = (status & DSBSTATUS_PLAYING) != 0;
    if (buffer->GetCurrentPosition(&play, &write) != DS_OK) return -1;
    return play;
}

void win32_audio_probe() {
    if (!audio.probed) return;
    bool playing = false;
    const int64_t position = win32_sound_position(audio.probed, &playing);
    if (position <= 0 && playing) return;
    const int64_t ticks = win32_counter() - audio.started_at;
    probe_record(static_cast<double>(ticks) * 1000.0 / static_cast<double>(win32_frequency()));
    audio.probed = nullptr;
}

Win32AudioLatency win32_audio_latency() {
    return audio.latency;
}

void win32_audio_use_create(Win32SoundCreate create) {
    audio = Win32Audio{};
    audio.create = create;
}
