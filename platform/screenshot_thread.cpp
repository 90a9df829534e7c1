// The desktop peers' screenshots, saved on a thread of their own: the frame that asked for one
// waits only for its pixels to be copied, never for the encoding, the folder or the disk.
#include "platform/host_keys.h"

#include <cstring>
#include <thread>
#include <vector>

namespace {

struct ScreenshotThread {
    std::thread thread; // the shot being written, or none
};

// Made once and never destroyed: a shot still being written at exit is waited for by
// host_screenshot_finish, not by a destructor that runs in an order of its own.
ScreenshotThread& writer() {
    static ScreenshotThread* writer = new ScreenshotThread{};
    return *writer;
}

void write_shot(std::vector<uint8_t> pixels, PlatformImage picture, bool has_gamma,
                PlatformGamma gamma, std::string folder, HostScreenshotReport report) {
    picture.pixels = pixels.data();
    std::string problem;
    const std::string path =
        host_screenshot_save(picture, has_gamma ? &gamma : nullptr, folder, &problem);
    report(path, problem);
}

} // namespace

void host_screenshot_start(const PlatformImage& picture, const PlatformGamma* gamma,
                           const std::string& folder, HostScreenshotReport report) {
    host_screenshot_finish(); // one at a time, so that the numbers go in order
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0 || picture.pitch <= 0) {
        report("", "no picture is shown");
        return;
    }
    const size_t size = static_cast<size_t>(picture.pitch) * static_cast<size_t>(picture.height);
    std::vector<uint8_t> pixels(picture.pixels, picture.pixels + size);
    PlatformGamma ramp{};
    if (gamma) ramp = *gamma;
    writer().thread =
        std::thread(write_shot, std::move(pixels), picture, gamma != nullptr, ramp, folder, report);
}

void host_screenshot_finish() {
    ScreenshotThread& w = writer();
    if (w.thread.joinable()) w.thread.join();
}
