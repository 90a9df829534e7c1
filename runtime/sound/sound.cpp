// The sound table: numbered slots, each holding one WAV file's samples in a buffer of the host.
//
// sound_load makes a slot's buffer in the file's own format and reads the samples straight
// into it; sound_play restarts it from the beginning; sound_free releases it. The table of
// slots comes from the private heap. The device is opened once per process.
#include "runtime/sound/sound.h"

#include "platform/platform.h"
#include "runtime/core/heap.h"
#include "runtime/sound/wave.h"

#include <vector>

namespace {

struct SoundTable {
    PlatformSound** slots; // slot_count cells, each a buffer or null (none)
    int64_t slot_count;
    bool device_open;
    // Buffers of older tables: out of the slots' reach, released only by sounds_reset.
    std::vector<PlatformSound*> unreachable;
};

SoundTable sound = {nullptr, 0, false, {}};

bool slot_valid(int32_t slot) {
    return slot >= 0 && slot < sound.slot_count;
}

PlatformSound* slot_sound(int32_t slot) {
    return slot_valid(slot) ? sound.slots[slot] : nullptr;
}

PlatformWaveFormat wave_format(const WaveLayout& wave) {
    return {wave.format_tag,       wave.channels,    wave.samples_per_second,
            wave.bytes_per_second, wave.block_align, wave.bits_per_sample};
}

// Makes the slot's new buffer and reads the file's samples straight into it while it is locked;
// when all of them came, the slot's old sound goes and the new one takes its place: 1. A buffer
// that cannot be made or locked, or a short read, leaves the slot as it was: 0 (the new buffer
// is released again).
int32_t sound_read(int32_t slot, PlatformFile* file, const WaveLayout& wave) {
    const Platform* host = platform();
    const PlatformWaveFormat format = wave_format(wave);
    PlatformSound* buffer = host->sound_buffer_create(&format, wave.data_size);
    if (!buffer) return 0;
    void* region = host->sound_buffer_lock(buffer);
    if (!region) {
        host->sound_buffer_release(buffer);
        return 0;
    }
    const bool complete =
        host->file_read(file, wave.data_offset, region, wave.data_size) == int64_t{wave.data_size};
    if (complete) {
        sound_free(slot); // the previous sound goes only now that the new one is complete
        sound.slots[slot] = buffer;
    }
    host->sound_buffer_unlock(buffer, region);
    if (!complete) host->sound_buffer_release(buffer);
    return complete ? 1 : 0;
}

void keep_unreachable() {
    for (int64_t slot = 0; slot < sound.slot_count; ++slot) {
        if (sound.slots[slot]) sound.unreachable.push_back(sound.slots[slot]);
    }
}

} // namespace

int32_t sounds_init(int32_t max_slot) {
    // A negative max_slot gives a table without slots.
    int64_t count = max_slot < 0 ? 0 : int64_t{max_slot} + 1;
    PlatformSound** slots = nullptr;
    if (count > 0) {
        slots =
            static_cast<PlatformSound**>(heap_alloc(sizeof(PlatformSound*) * size_t(count), true));
        if (!slots) count = 0;
    }
    keep_unreachable();
    sound.slots = slots;
    sound.slot_count = count;
    if (max_slot >= 0 && !slots) return 0;
    if (sound.device_open) return 1;
    if (!platform()->sound_device_open()) return 0;
    sound.device_open = true;
    return 1;
}

int32_t sound_load(int32_t slot, const char* path) {
    if (!slot_valid(slot) || !path) return 0;
    PlatformFile* file = platform()->file_open(path);
    if (!file) return 0;
    // The header is checked before a buffer is made, and only as many bytes as it says are read.
    const int64_t size = platform()->file_size(file);
    uint8_t header[WAVE_HEADER_BYTES];
    const int64_t header_bytes = platform()->file_read(file, 0, header, sizeof header);
    WaveLayout wave;
    int32_t loaded = 0;
    if (size >= 0 && header_bytes >= 0 &&
        wave_parse(header, static_cast<size_t>(header_bytes), static_cast<uint64_t>(size), &wave)) {
        loaded = sound_read(slot, file, wave);
    }
    platform()->file_close(file);
    return loaded;
}

void sound_play(int32_t slot) {
    PlatformSound* buffer = slot_sound(slot);
    if (!buffer) return;
    platform()->sound_buffer_play(buffer);
    platform()->audio_started(slot);
}

void sound_stop(int32_t slot) {
    PlatformSound* buffer = slot_sound(slot);
    if (buffer) platform()->sound_buffer_stop(buffer);
}

void sound_free(int32_t slot) {
    PlatformSound* buffer = slot_sound(slot);
    if (!buffer) return;
    sound.slots[slot] = nullptr;
    platform()->sound_buffer_release(buffer);
}

void sounds_free_all() {
    for (int64_t slot = 0; slot < sound.slot_count; ++slot) sound_free(int32_t(slot));
}

void sounds_reset() {
    sounds_free_all();
    for (PlatformSound* buffer : sound.unreachable) platform()->sound_buffer_release(buffer);
    sound.unreachable.clear();
    sound.slots = nullptr;
    sound.slot_count = 0;
    sound.device_open = false;
}

PlatformSound* sound_slot_buffer(int32_t slot) {
    return slot_sound(slot);
}
