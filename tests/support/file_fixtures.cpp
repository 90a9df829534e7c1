// The WAV and BMP fixture writers.
#include "tests/support/file_fixtures.h"

#include "tools/common/byte_writer.h"

#include <cstdio>

namespace {

// The low `bytes` bytes of `value`, little-endian.
void put_le(Bytes& out, uint32_t value, int32_t bytes) {
    // Lowest byte first: 0x123456 in 3 bytes goes out as 56 34 12. A count of 0 appends nothing,
    // and 4 is the most a 32-bit value can give.
    for (int32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

// Byte by byte: GCC 12 at -O3 takes a range insert into an empty vector for an overflow.
void put_tag(Bytes& out, const char* tag) {
    for (int32_t i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The four bytes must already be in the vector: this replaces them in place and does not grow it.
void patch_u32(Bytes& bytes, size_t offset, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

Bytes wav_file_bytes(const WavFile& wav) {
    // 2 channels of 16 bits give 4. A block_align of 0 or more is taken as it stands, even a wrong
    // one, and the byte rate below follows it.
    const auto align =
        static_cast<uint16_t>(wav.block_align >= 0 ? wav.block_align : wav.channels * wav.bits / 8);
    Bytes out;
    put_tag(out, wav.riff);
    // 20 is the form tag (4) plus the two chunk headers (8 each): a 16-byte format and 100 sample
    // bytes make 136. It counts the real samples, so a false data_size leaves this field right.
    put32(out, static_cast<uint32_t>(20 + wav.format_size + wav.samples.size()));
    put_tag(out, wav.form);
    put_tag(out, wav.fmt);
    put32(out, wav.format_size);
    // Built apart so that the resize can cut or pad it: a format_size of 14 drops the bits field,
    // 18 adds two zero bytes.
    Bytes format;
    put16(format, wav.tag);
    put16(format, wav.channels);
    put32(format, wav.rate);
    put32(format, wav.rate * align);
    put16(format, align);
    put16(format, wav.bits);
    format.resize(wav.format_size, 0);
    out.insert(out.end(), format.begin(), format.end());
    put_tag(out, wav.data);
    put32(out,
          static_cast<uint32_t>(wav.data_size >= 0 ? wav.data_size : int64_t(wav.samples.size())));
    out.insert(out.end(), wav.samples.begin(), wav.samples.end());
    return out;
}

Bytes bmp_file_bytes(const BmpFile& bmp) {
    const uint32_t palette = bmp.bits == 8 ? 1024 : 0;
    Bytes out = {'B', 'M'};
    put32(out, 0); // file size: not read
    put32(out, 0);
    // 14 bytes of file header and 40 of info header, then the palette: pixels start at 54, or at
    // 1078 with 8 bits.
    put32(out, 54 + palette);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(bmp.width));
    put32(out, static_cast<uint32_t>(bmp.height));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bmp.bits));
    put32(out, bmp.compression);
    for (int32_t i = 0; i < 5; ++i) put32(out, 0);
    for (uint32_t i = 0; i < palette / 4; ++i) put32(out, i * 0x010101);
    const int32_t bytes_per_pixel = bmp.bits / 8;
    for (int32_t y = bmp.height - 1; y >= 0; --y) {
        // Padding is counted from the row's start because the pixel data need not begin on a
        // multiple of 4. Three 24-bit pixels are 9 bytes and take 3 of padding.
        const size_t start = out.size();
        for (int32_t x = 0; x < bmp.width; ++x) {
            const size_t i = static_cast<size_t>(y) * bmp.width + x;
            put_le(out, i < bmp.pixels.size() ? bmp.pixels[i] : 0, bytes_per_pixel);
        }
        while ((out.size() - start) % 4 != 0) out.push_back(bmp.pad);
    }
    return out;
}

bool write_bytes(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // The result is kept until after fclose, so the file is closed even on a short write, and a
    // failure to flush at closing also counts.
    const bool whole =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && whole;
}
