// Fuzzes the replay script parser: any text is parsed or refused with a reason, never a fault.
#include "platform/headless/headless.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HeadlessScript script;
    std::string error;
    bool ok = headless_parse_script(reinterpret_cast<const char*>(data), size, &script, &error);
    if (!ok && error.empty()) std::abort();
    int32_t last = 0;
    for (const HeadlessEvent& event : script.events) {
        if (event.frame < last) std::abort();
        last = event.frame;
    }
    return 0;
}
