// The shared key table: every browser key code names one position only, and each scan code the
// platform names is the key of that name.
#include "platform/key_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

// insert().second is false when the name is already in the set, so a repeat fails by name and the
// loop goes on to report further ones.
TEST(KeyCodes, BrowserCodesAreUniqueNames) {
    std::set<std::string> seen;
    for (int32_t i = 0; i < key_code_count(); ++i) {
        const char* code = key_codes()[i].browser_code;
        // An entry may lack a browser code; it has to be skipped before the insert, since building
        // a std::string from a null pointer is undefined.
        if (!code) continue;
        EXPECT_TRUE(seen.insert(code).second) << code << " appears twice";
    }
}

TEST(KeyCodes, NamedScanCodesAreTheirKeys) {
    const struct {
        uint8_t dik;
        const char* browser_code;
    } named[] = {{SCAN_ESCAPE, "Escape"},  {SCAN_MINUS, "Minus"},      {SCAN_EQUALS, "Equal"},
                 {SCAN_P, "KeyP"},         {SCAN_M, "KeyM"},           {SCAN_SPACE, "Space"},
                 {SCAN_F12, "F12"},        {SCAN_PAUSE, "Pause"},      {SCAN_UP, "ArrowUp"},
                 {SCAN_LEFT, "ArrowLeft"}, {SCAN_RIGHT, "ArrowRight"}, {SCAN_DOWN, "ArrowDown"}};
    for (const auto& key : named) {
        const char* found = nullptr;
        for (int32_t i = 0; i < key_code_count(); ++i) {
            if (key_codes()[i].dik == key.dik) found = key_codes()[i].browser_code;
        }
        // With no break in the search, the last entry bearing the scan code decides. int{} makes
        // the message show a number, as a uint8_t would print as a character.
        ASSERT_NE(found, nullptr) << key.browser_code << ": no key has scan code " << int{key.dik};
        EXPECT_STREQ(found, key.browser_code) << "scan code " << int{key.dik};
    }
}

} // namespace
