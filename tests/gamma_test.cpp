// The display's gamma ramp: identity at open, captures, fades by capping, and the ramp that
// every present hands to the host.
#include "fx_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

using namespace fx_fixture;

namespace {

// Drives screen_set_gamma on an open 64 x 48, 16-bit display and checks the ramp in
// display_state() against worked values. A last argument of 1 captures the ramp in force as
// gamma_reference; with 0 the call caps each channel from that reference, so a fade test captures
// first. ramp() hands out the live state by reference, which is why tests that need the earlier
// ramp copy it.
const PlatformGamma& ramp() {
    return display_state().gamma_ramp;
}

bool same_ramp(const PlatformGamma& a, const PlatformGamma& b) {
    return std::equal(a.red, a.red + 256, b.red) && std::equal(a.green, a.green + 256, b.green) &&
           std::equal(a.blue, a.blue + 256, b.blue);
}

class Gamma : public FxTest<> {
  protected:
    void SetUp() override {
        open_display(64, 48, 16);
        // With a zero reference no entry lies above a cap, so a call without a capture finds
        // nothing to change.
        display_state().gamma_reference = PlatformGamma{};
    }
};

TEST_F(Gamma, OpenSetsTheIdentityRamp) {
    for (int32_t i = 0; i < 256; ++i) {
        // Checks the high byte alone; the later tests pin the full value, i * 257.
        EXPECT_EQ(ramp().red[i] >> 8, i);
        EXPECT_EQ(ramp().green[i], ramp().red[i]);
        EXPECT_EQ(ramp().blue[i], ramp().red[i]);
    }
}

TEST_F(Gamma, CaptureChangesNothing) {
    const PlatformGamma before = ramp();
    EXPECT_EQ(screen_set_gamma(0, 0, 0, 1), 0);
    EXPECT_TRUE(same_ramp(ramp(), before));
    EXPECT_TRUE(same_ramp(display_state().gamma_reference, before));
}

TEST_F(Gamma, WithoutACaptureTheRampStaysAsItIs) {
    const PlatformGamma before = ramp();
    EXPECT_EQ(screen_set_gamma(0, 0, 0, 0), 0);
    EXPECT_TRUE(same_ramp(ramp(), before));
}

TEST_F(Gamma, FadeToBlackCapsEveryEntryAtTheLevel) {
    ASSERT_EQ(screen_set_gamma(0, 0, 0, 1), 0);
    const PlatformGamma reference = display_state().gamma_reference;
    // The levels fall on purpose: an entry whose reference is not above the cap keeps its present
    // value, so in rising order older caps would remain and the plain minimum below would be
    // wrong.
    for (int32_t level : {255, 200, 150, 100, 50, 0}) {
        ASSERT_EQ(screen_set_gamma(level, level, level, 0), 0);
        for (int32_t i = 0; i < 256; ++i) {
            // The cap is level * 256, while the identity holds i * 257. At level 200 the cap is
            // 51200: entry 199 (51143) stays and entry 200 (51400) is cut.
            const int32_t want = std::min<int32_t>(reference.red[i], level * 256);
            ASSERT_EQ(ramp().red[i], want) << "level " << level << " entry " << i;
            ASSERT_EQ(ramp().green[i], want) << "level " << level << " entry " << i;
            ASSERT_EQ(ramp().blue[i], want) << "level " << level << " entry " << i;
        }
    }
}

TEST_F(Gamma, ChannelsAreCappedOneByOne) {
    ASSERT_EQ(screen_set_gamma(0, 0, 0, 1), 0);
    ASSERT_EQ(screen_set_gamma(255, 128, 0, 0), 0);
    // Even level 255 trims the top entry, from 65535 to 255 * 256.
    EXPECT_EQ(ramp().red[255], 65280);
    EXPECT_EQ(ramp().red[100], 100 * 257);
    EXPECT_EQ(ramp().green[255], 128 * 256);
    EXPECT_EQ(ramp().green[100], 100 * 257);
    EXPECT_EQ(ramp().blue[1], 0);
    EXPECT_EQ(ramp().blue[0], 0);
}

TEST_F(Gamma, ARaiseAfterAFadeLiftsOnlyEntriesAboveTheNewCap) {
    ASSERT_EQ(screen_set_gamma(0, 0, 0, 1), 0);
    ASSERT_EQ(screen_set_gamma(100, 100, 100, 0), 0);
    ASSERT_EQ(screen_set_gamma(150, 150, 150, 0), 0);
    // Reference 120 * 257 = 30840 is not above 38400: it keeps the faded 25600.
    EXPECT_EQ(ramp().red[120], 25600);
    // 12850 is below both caps, so neither call touched it.
    EXPECT_EQ(ramp().red[50], 50 * 257);
    // Reference 200 * 257 = 51400 is above the cap: it rises to 38400.
    EXPECT_EQ(ramp().red[200], 38400);
    EXPECT_EQ(ramp().blue[255], 38400);
}

TEST_F(Gamma, EveryPresentShowsTheRampInForce) {
    struct Seen {
        PlatformGamma gamma{};
        int32_t presents = 0;
    } seen;
    HeadlessHooks hooks{};
    hooks.present = [](int32_t, const PlatformImage*, const PlatformGamma* gamma, void* user) {
        auto* s = static_cast<Seen*>(user);
        // Copies the ramp during the call, so the check does not depend on the host's pointer
        // afterwards.
        if (gamma) s->gamma = *gamma;
        ++s->presents;
    };
    hooks.user = &seen;
    headless_set_hooks(hooks);
    ASSERT_EQ(screen_set_gamma(0, 0, 0, 1), 0);
    ASSERT_EQ(screen_set_gamma(40, 80, 120, 0), 0);
    screen_flip();
    ASSERT_EQ(seen.presents, 1);
    EXPECT_TRUE(same_ramp(seen.gamma, ramp()));
    // The identity holds 65535 here, so 20480 proves that the faded ramp was handed over.
    EXPECT_EQ(seen.gamma.green[255], 80 * 256);
    headless_set_hooks(HeadlessHooks{});
}

TEST_F(Gamma, NoDisplayNoGammaControl) {
    screen_close();
    EXPECT_NE(screen_set_gamma(0, 0, 0, 1), 0);
    EXPECT_NE(screen_set_gamma(10, 10, 10, 0), 0);
}

TEST_F(Gamma, ReopeningStartsFromTheIdentityAgain) {
    ASSERT_EQ(screen_set_gamma(0, 0, 0, 1), 0);
    // Blackens the ramp first, so the identity seen below can come only from the reopening.
    ASSERT_EQ(screen_set_gamma(0, 0, 0, 0), 0);
    EXPECT_EQ(ramp().red[255], 0);
    ASSERT_EQ(screen_open(64, 48, 16, "again"), 1);
    EXPECT_EQ(ramp().red[255], 255 * 257);
}

} // namespace
