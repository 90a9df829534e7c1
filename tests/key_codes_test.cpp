// The shared key table: every browser key code names one position only.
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

} // namespace
