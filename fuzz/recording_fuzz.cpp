// Fuzzes the recording reader: any bytes are read or refused with a reason, never a fault; a
// recording read has a whole header that writes back as itself and a script within its frames.
#include "app/recording.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AppRecordingHeader header;
    HeadlessScript script;
    std::string error;
    const int32_t result =
        app_parse_recording(reinterpret_cast<const char*>(data), size, &header, &script, &error);
    if (result < APP_RECORDING_OK || result > APP_RECORDING_DAMAGED) std::abort();
    if (result != APP_RECORDING_OK) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (header.version < 1 || header.version > APP_RECORDING_VERSION || header.frames < 1) {
        std::abort();
    }
    for (const HeadlessEvent& event : script.events) {
        if (event.frame > header.frames) std::abort();
    }
    const std::string text = app_format_recording_header(header);
    AppRecordingHeader again;
    HeadlessScript none;
    if (app_parse_recording(text.data(), text.size(), &again, &none, &error) != APP_RECORDING_OK)
        std::abort();
    if (app_format_recording_header(again) != text || !none.events.empty()) std::abort();
    return 0;
}
