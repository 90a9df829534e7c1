// Encoders for the two file formats the game reads: 24-bit BMP and 16-bit PCM WAV.
#pragma once

#include "tools/assetgen/image.h"

#include <cstdint>
#include <string>
#include <vector>

// An uncompressed 24-bit BMP: 54-byte header, rows bottom first, each padded to 4 bytes.
std::vector<uint8_t> bmp_encode(const Image& image);
// A canonical 44-byte-header WAV of 16-bit mono samples.
std::vector<uint8_t> wav_encode(const std::vector<int16_t>& samples, int32_t sample_rate);
bool file_write(const std::string& path, const std::vector<uint8_t>& bytes);
// Makes the folder and its parents; false, with the reason on stderr, when it cannot.
bool folder_make(const std::string& folder);
