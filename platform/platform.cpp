// The table of platforms and the choice among them, as a driver table is kept by name.
#include "platform/platform.h"

#include <cstring>

#if VELLANOR_PLATFORM_SDL
extern const Platform sdl_platform;
extern const Platform headless_platform;
#endif
#if VELLANOR_PLATFORM_WEB
extern const Platform web_platform;
#endif

namespace {

const Platform* const platforms[] = {
#if VELLANOR_PLATFORM_WEB
    &web_platform,
#endif
#if VELLANOR_PLATFORM_SDL
    &sdl_platform, &headless_platform,
#endif
    nullptr};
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
