// The WAV layout parser: RIFF and "fmt " tags, the format fields, and the data chunk after them.
#include "runtime/sound/wave.h"

#include <cstring>

namespace {

// Decides from a file's first bytes whether its samples can go to a host buffer as they stand, and
// where they lie. Fields are put together byte by byte, low byte first, so neither alignment nor
// the host's byte order matters. wave_parse fills a local layout and copies it out only after the
// last check, so a refusal leaves the caller's layout untouched.
constexpr size_t FORMAT_SIZE_OFFSET = 16;
constexpr size_t FORMAT_OFFSET = 20;
constexpr uint32_t FORMAT_FIELDS_SIZE = 16; // tag, channels, rate, bytes/s, alignment, bits

uint16_t read_u16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t read_u32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool host_can_play(const WaveLayout& wave) {
    if (wave.format_tag != WAVE_FORMAT_PCM) return false;
    if (wave.channels < 1 || wave.channels > 2) return false;
    if (wave.bits_per_sample != 8 && wave.bits_per_sample != 16) return false;
    if (wave.samples_per_second < WAVE_MIN_RATE || wave.samples_per_second > WAVE_MAX_RATE) {
        return false;
    }
    // One sample for every channel, in bytes: 16-bit stereo must say 2 * 16 / 8 = 4.
    return wave.block_align == wave.channels * wave.bits_per_sample / 8;
}

} // namespace

bool wave_parse(const uint8_t* header, size_t header_bytes, uint64_t file_size,
                WaveLayout* layout) {
    if (header_bytes > WAVE_HEADER_BYTES) header_bytes = WAVE_HEADER_BYTES;
    // Together with the test of the format size below, this keeps data_offset within file_size.
    if (header_bytes > file_size) header_bytes = static_cast<size_t>(file_size);
    if (header_bytes < FORMAT_OFFSET) return false;
    if (std::memcmp(header, "RIFF", 4) != 0) return false;
    if (std::memcmp(header + 12, "fmt ", 4) != 0) return false;

    WaveLayout wave{};
    wave.format_size = read_u32(header + FORMAT_SIZE_OFFSET);
    // A longer chunk is accepted, and its extra bytes are stepped over: F = 18 puts the samples at
    // 46 instead of 44.
    if (wave.format_size < FORMAT_FIELDS_SIZE) return false;
    // The data size field at 24 + F must lie within the bytes examined.
    if (header_bytes < 28 || wave.format_size > header_bytes - 28) return false;
    wave.data_offset = 28 + wave.format_size;

    const uint8_t* format = header + FORMAT_OFFSET;
    wave.format_tag = read_u16(format);
    wave.channels = read_u16(format + 2);
    wave.samples_per_second = read_u32(format + 4);
    wave.bytes_per_second = read_u32(format + 8);
    wave.block_align = read_u16(format + 12);
    wave.bits_per_sample = read_u16(format + 14);
    if (!host_can_play(wave)) return false;

    wave.data_size = read_u32(header + 24 + wave.format_size);
    if (wave.data_size < WAVE_MIN_DATA || wave.data_size > WAVE_MAX_DATA) return false;
    // The subtraction cannot wrap, since 28 + F is at most header_bytes, which is at most
    // file_size.
    if (wave.data_size > file_size - wave.data_offset) return false;
    *layout = wave;
    return true;
}
