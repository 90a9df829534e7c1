// Encodes images as 24-bit BMP files and sample runs as canonical 16-bit PCM WAV files.
#include "tools/assetgen/file_formats.h"

#include "tools/common/bmp_writer.h"
#include "tools/common/byte_writer.h"

#include <cstdio>
#include <filesystem>

namespace {

// Builds whole BMP and WAV files in memory and puts finished bytes on disk. The encoders only
// return vectors, so a caller passes their result to the file writer, after making the folder if
// it may not exist.
void put_tag(std::vector<uint8_t>& out, const char* tag) {
    for (int32_t i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

} // namespace

std::vector<uint8_t> bmp_encode(const Image& image) {
    std::vector<uint8_t> bgr;
    bgr.reserve(image.pixels.size() * 3);
    for (const Rgb& c : image.pixels) bgr.insert(bgr.end(), {c.b, c.g, c.r});
    // The pixels go over as a bare pointer, top row first and unpadded, so `bgr` must outlive the
    // call.
    return bmp_encode_pixels({image.width, image.height, 24, bgr.data()});
}

std::vector<uint8_t> wav_encode(const std::vector<int16_t>& samples, int32_t sample_rate) {
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size()) * 2;
    std::vector<uint8_t> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: three samples give 6 data bytes, 42
    // here and a 50-byte file.
    put32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, static_cast<uint32_t>(sample_rate));
    put32(out, static_cast<uint32_t>(sample_rate) * 2); // bytes per second
    put16(out, 2);                                      // block alignment
    put16(out, 16);                                     // bits per sample
    put_tag(out, "data");
    put32(out, data_bytes);
    for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
    return out;
}

bool file_write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the condition so that it happens even after a short write, and a
    // failed final flush also counts as failure.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

bool folder_make(const std::string& folder) {
    std::error_code error;
    // With an error code passed in, failure is reported rather than thrown, and an existing folder
    // is no error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "assetgen: cannot make %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}
