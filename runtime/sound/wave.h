// The WAV layout the sound loader accepts, read from the first bytes of a file.
#pragma once

#include <cstddef>
#include <cstdint>

// Only this many bytes from the start of a file are examined to find the layout.
constexpr size_t WAVE_HEADER_BYTES = 100;

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint32_t WAVE_MAX_RATE = 192000;
// The limits of a DirectSound buffer, kept on every host so that a file loads on all or on none:
// the lowest rate a buffer plays at, and its smallest and largest size in bytes.
constexpr uint32_t WAVE_MIN_RATE = 100;
constexpr uint32_t WAVE_MIN_DATA = 4;
constexpr uint32_t WAVE_MAX_DATA = 0x0FFFFFFF;

// The format chunk's six fields and where the samples lie.
struct WaveLayout {
    uint32_t format_size;        // F, the format chunk's body size
    uint32_t data_size;          // D, bytes of sample data
    uint32_t data_offset;        // 28 + F: the data chunk is taken to follow the format directly
    uint16_t format_tag;         // 1, PCM
    uint16_t channels;           // 1 or 2
    uint32_t samples_per_second; // 1..192000
    uint32_t bytes_per_second;   // not checked
    uint16_t block_align;        // channels * bits / 8
    uint16_t bits_per_sample;    // 8 (unsigned) or 16 (signed)
};

// Reads the layout from `header` (the first `header_bytes` bytes of a file of `file_size`
// bytes). False when it is not a layout the loader takes: "RIFF" missing at 0 or "fmt " at 12,
// a format chunk shorter than six fields or whose data size would lie beyond the bytes examined,
// a format the mixer or DirectSound cannot play, a data size outside a buffer's limits, or one
// larger than the file holds.
bool wave_parse(const uint8_t* header, size_t header_bytes, uint64_t file_size, WaveLayout* layout);
