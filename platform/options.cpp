// The options in force, as the start-up set them.
#include "platform/options.h"

namespace {

PlatformOptions options_in_force = {PLATFORM_START_DEFAULT, 0, false};

} // namespace

const PlatformOptions& platform_options() {
    return options_in_force;
}

void platform_set_options(const PlatformOptions& options) {
    options_in_force = options;
}

PlatformOptions platform_default_options() {
    return {PLATFORM_START_DEFAULT, 0, false};
}
