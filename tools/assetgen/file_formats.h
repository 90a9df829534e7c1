// Encoders for the two file formats the game reads: 24-bit BMP and 16-bit PCM WAV.
#pragma once

#include "tools/assetgen/image.h"

#include <cstdint>
#include <string>
#include <vector>

// An uncompressed 24-bit BMP: 54-byte header, rows bottom first, each padded to 4 bytes.
std::vector<uint8_t> bmp_encode(const Image& image);
// A canonical 44-byte-header WAV of 8-bit mono samples, from 16-bit ones: a quarter of the
// 44100 Hz 16-bit file, which the page downloads.
std::vector<uint8_t> wav_encode(const std::vector<int16_t>& samples, int32_t sample_rate);

// A 16-bit sample as an unsigned 8-bit one (silence 128), rounded to the nearest step.
inline uint8_t wav_sample_8(int16_t sample) {
    const int32_t level = (static_cast<int32_t>(sample) + 32768 + 128) >> 8;
    return static_cast<uint8_t>(level > 255 ? 255 : level);
}
bool file_write(const std::string& path, const std::vector<uint8_t>& bytes);
// Makes the folder and its parents; false, with the reason on stderr, when it cannot.
bool folder_make(const std::string& folder);
