// Fuzzes the share link's reader: any text after the mark (first byte even), or any bytes taken
// as its compressed recording (first byte odd, written in base64url here), is read or refused
// with one line, never a fault; a recording read is within the bound and makes a link that reads
// back as itself (unless that link would be too long).
#include "app/recording.h"
#include "app/recording_link.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string link = APP_LINK_MARK;
    if (data[0] % 2 == 0) {
        link += rest;
    } else {
        const std::string text = app_base64url_encode(rest);
        std::string back, error;
        if (!app_base64url_decode(text, &back, &error) || back != rest) std::abort();
        link += text;
    }
    std::string recording = "untouched", error;
    if (!app_recording_of_link(link, APP_RECORDING_MAX, &recording, &error)) {
        if (error.empty() || error.find('\n') != std::string::npos || !recording.empty()) {
            std::abort();
        }
        return 0;
    }
    if (recording.size() > static_cast<size_t>(APP_RECORDING_MAX)) std::abort();
    std::string again, back;
    if (!app_link_of_recording(recording, APP_LINK_DEFAULT_PAGE, &again, &error)) {
        // Only a recording that zlib packs less tightly than the stream it came in may fail.
        if (error.find("longer than 2 MiB") == std::string::npos) std::abort();
        return 0;
    }
    if (!app_recording_of_link(again, APP_RECORDING_MAX, &back, &error) || back != recording) {
        std::abort();
    }
    return 0;
}
