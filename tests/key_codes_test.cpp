// The shared key table: browser key codes by name to the scan codes of their positions.
#include "platform/key_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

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
