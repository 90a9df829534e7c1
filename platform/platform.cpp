// The table of platforms and the choice among them, as a driver table is kept by name.
#include "platform/platform.h"

#include <cstring>

extern const Platform sdl_platform;
extern const Platform win32_platform;
extern const Platform headless_platform;

namespace {

const Platform* const platforms[] = {
#ifdef VELLANOR_PEER_SDL
    &sdl_platform,
#endif
#ifdef VELLANOR_PEER_WIN32
    &win32_platform,
#endif
    &headless_platform, nullptr};
const Platform* current = nullptr;

} // namespace

const Platform* const* platform_table() {
    return platforms;
}

const Platform* platform() {
    if (!current) current = platforms[0];
    return current;
}

bool platform_select(const char* name) {
    for (const Platform* const* p = platforms; *p; ++p) {
        if (std::strcmp((*p)->name, name) == 0) {
            current = *p;
            return true;
        }
    }
    return false;
}
