// WAV and BMP files written byte for byte for the tests and benchmarks, every field settable, so
// that a case can make exactly the file that shows a loader's fault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The parts of a WAV file; the defaults make a canonical 44-byte header of 16-bit stereo PCM at
// 44100 Hz around `samples`.
struct WavFile {
    const char* riff = "RIFF";
    const char* form = "WAVE";
    const char* fmt = "fmt ";
    uint32_t format_size = 16; // above 16: zero bytes follow the fields; below: a short chunk
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    int32_t block_align = -1; // -1: channels * bits / 8
    const char* data = "data";
    int64_t data_size = -1; // -1: the size of `samples`
    Bytes samples;
};

// A BMP file. `pixels` are top-down rows of `width` values: a byte at 8 bits, the raw 16-bit
// value at 16, 0xRRGGBB at 24, the raw 32-bit value at 32; missing ones are 0. Rows are stored
// bottom first and padded to 4 bytes with `pad`, so a loader that takes padding for pixels shows
// it. An 8-bit file gets a grey palette. The file size and resolution fields are left 0.
struct BmpFile {
    int32_t width = 1, height = 1, bits = 24;
    std::vector<uint32_t> pixels;
    uint32_t compression = 0;
    uint8_t pad = 0xEE;
};

// Header fields a case may overwrite with patch_u32.
constexpr size_t BMP_PIXEL_OFFSET_FIELD = 10, BMP_WIDTH_FIELD = 18, BMP_HEIGHT_FIELD = 22;

Bytes wav_file_bytes(const WavFile& wav);
Bytes bmp_file_bytes(const BmpFile& bmp);
// Appends a four-byte chunk tag.
void put_tag(Bytes& out, const char* tag);
// Overwrites the 32-bit little-endian field at `offset`.
void patch_u32(Bytes& bytes, size_t offset, uint32_t value);
// Writes `bytes` to `path`; false when the file cannot be written whole.
bool write_bytes(const std::string& path, const Bytes& bytes);
