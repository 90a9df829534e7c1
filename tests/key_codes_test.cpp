// The shared key table: the same scan codes as the SDL host's lookup, and browser codes by name.
#include "platform/key_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

// From platform/sdl/sdl_internal.h, which needs SDL's headers. Weak: a build without the SDL
// peer has none, and the comparison with it is skipped there.
__attribute__((weak)) int32_t sdl_dik_from_scancode(int32_t sdl_scancode);

namespace {

constexpr int32_t SDL_SCANCODES = 512;

TEST(KeyCodes, AgreeWithTheSdlHostKeyForKey) {
    if (!sdl_dik_from_scancode) GTEST_SKIP() << "this build has no SDL peer";
    std::set<int32_t> usages;
    for (int32_t i = 0; i < key_code_count(); ++i) {
        const KeyCode& key = key_codes()[i];
        EXPECT_EQ(sdl_dik_from_scancode(key.usb_usage), key.dik) << "usage " << key.usb_usage;
        usages.insert(key.usb_usage);
    }
    for (int32_t scancode = 0; scancode < SDL_SCANCODES; ++scancode) {
        if (sdl_dik_from_scancode(scancode) == 0) continue;
        EXPECT_TRUE(usages.count(scancode))
            << "the SDL host maps scancode " << scancode << " which the shared table lacks";
    }
}

TEST(KeyCodes, BrowserCodesAreUniqueNames) {
    std::set<std::string> seen;
    for (int32_t i = 0; i < key_code_count(); ++i) {
        const char* code = key_codes()[i].browser_code;
        if (!code) continue;
        EXPECT_TRUE(seen.insert(code).second) << code << " appears twice";
    }
}

struct BrowserCase {
    const char* code;
    int32_t dik;
};

class BrowserCodes : public testing::TestWithParam<BrowserCase> {};

TEST_P(BrowserCodes, GiveTheScanCodeOfThePosition) {
    EXPECT_EQ(key_dik_from_browser_code(GetParam().code), GetParam().dik)
        << (GetParam().code ? GetParam().code : "(null)");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserCodes,
    testing::Values(BrowserCase{"Escape", 1}, BrowserCase{"Space", 57}, BrowserCase{"ArrowUp", 200},
                    BrowserCase{"ArrowLeft", 203}, BrowserCase{"ArrowRight", 205},
                    BrowserCase{"ArrowDown", 208}, BrowserCase{"KeyQ", 16},
                    BrowserCase{"NumpadEnter", 156}, BrowserCase{"IntlBackslash", 86},
                    // unknown names, a case change, an empty and a missing code: no key
                    BrowserCase{"Fn", 0}, BrowserCase{"arrowup", 0}, BrowserCase{"", 0},
                    BrowserCase{nullptr, 0}));

} // namespace
