// The keyboard snapshot on the headless host: what a poll reads, the 128 answer, focus and lag.
#include "platform/headless/headless.h"
#include "runtime/keyboard/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Follows key state from the headless host into the keyboard snapshot. headless_hold_keys or a
// script sets what the host reports, keyboard_poll copies it, and key_down answers from that copy,
// so a change shows only after a poll. Losing focus freezes the copy, and the first poll after
// focus returns does not refresh it. The fixture resets both sides before keyboard_init, so each
// test starts attached and with no key down.
class Keyboard : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform_select("headless"));
        headless_reset();
        keyboard_reset();
        ASSERT_EQ(keyboard_init(), 1);
    }
    void TearDown() override { keyboard_reset(); }
};

// Every scan code whose key_down is non-zero.
std::vector<int32_t> keys_down() {
    std::vector<int32_t> down;
    // Walks the codes upward, so an expected list must be in rising order whatever order the keys
    // were held in.
    for (int32_t code = 0; code < 256; ++code) {
        if (key_down(code)) down.push_back(code);
    }
    return down;
}

TEST_F(Keyboard, NothingIsDownBeforeTheFirstPoll) {
    headless_hold_keys({DIK_ESCAPE, DIK_UP, 255});
    EXPECT_EQ(keys_down(), std::vector<int32_t>{});
}

TEST_F(Keyboard, PollReadsEveryKeyAndKeyDownAnswers128) {
    // Includes 0 and 255, the two ends of the table.
    headless_hold_keys({DIK_ESCAPE, DIK_SPACE, DIK_LEFT, 0, 255});
    keyboard_poll();
    EXPECT_EQ(keys_down(), (std::vector<int32_t>{0, DIK_ESCAPE, DIK_SPACE, DIK_LEFT, 255}));
    EXPECT_EQ(key_down(DIK_SPACE), 128);
    EXPECT_EQ(key_down(DIK_RIGHT), 0);
}

TEST_F(Keyboard, KeyDownAnswersFromTheSnapshotUntilTheNextPoll) {
    headless_hold_keys({DIK_UP});
    keyboard_poll();
    EXPECT_EQ(key_down(DIK_UP), 128);
    headless_hold_keys({DIK_DOWN});
    EXPECT_EQ(key_down(DIK_UP), 128) << "the key was let go, but no poll happened";
    EXPECT_EQ(key_down(DIK_DOWN), 0);
    keyboard_poll();
    EXPECT_EQ(key_down(DIK_UP), 0);
    EXPECT_EQ(key_down(DIK_DOWN), 128);
}

TEST_F(Keyboard, OutOfRangeScanCodesAnswerZero) {
    // Holds both ends, so a code cut down to a byte would be caught: -1 would become 255 and 256
    // would become 0.
    headless_hold_keys({0, 255});
    keyboard_poll();
    for (int32_t code : {-1, 256, 1000, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(key_down(code), 0) << "scan code " << code;
    }
}

TEST_F(Keyboard, WithoutFocusTheLastStateIsKeptAndFreshStateComesOnePollLate) {
    headless_hold_keys({DIK_RIGHT});
    keyboard_poll();
    ASSERT_EQ(key_down(DIK_RIGHT), 128);

    headless_set_focus(false);
    headless_hold_keys({DIK_SPACE});
    // Two polls, to show that the old state lasts for as long as focus is away.
    keyboard_poll();
    keyboard_poll();
    EXPECT_EQ(keys_down(), std::vector<int32_t>{DIK_RIGHT}) << "a key down when focus went stays";

    headless_set_focus(true);
    keyboard_poll();
    EXPECT_EQ(keys_down(), std::vector<int32_t>{DIK_RIGHT}) << "the first poll back re-acquires";
    keyboard_poll();
    EXPECT_EQ(keys_down(), std::vector<int32_t>{DIK_SPACE}) << "the second reads fresh state";
}

TEST_F(Keyboard, AFocusLossBetweenTwoPollsCostsOnePoll) {
    headless_hold_keys({DIK_LEFT});
    keyboard_poll();
    headless_set_focus(false);
    // Focus is back before the poll, so looking at the present focus alone would miss the loss.
    headless_set_focus(true);
    headless_hold_keys({DIK_DOWN});
    keyboard_poll();
    EXPECT_EQ(keys_down(), std::vector<int32_t>{DIK_LEFT});
    keyboard_poll();
    EXPECT_EQ(keys_down(), std::vector<int32_t>{DIK_DOWN});
}

TEST_F(Keyboard, AFirstPollWithoutFocusReadsNothingUntilFocusComesAndOnePollMore) {
    headless_set_focus(false);
    headless_hold_keys({DIK_ESCAPE});
    keyboard_poll();
    // Nothing was read before focus went, so the kept state is the empty one.
    EXPECT_EQ(key_down(DIK_ESCAPE), 0);
    headless_set_focus(true);
    keyboard_poll();
    EXPECT_EQ(key_down(DIK_ESCAPE), 0);
    keyboard_poll();
    EXPECT_EQ(key_down(DIK_ESCAPE), 128);
}

TEST_F(Keyboard, PollAfterReleaseDoesNothingAndInitAttachesAgain) {
    headless_hold_keys({DIK_UP});
    keyboard_poll();
    // Releasing stops later polls from reading the host but does not clear the snapshot.
    keyboard_release();
    headless_hold_keys({DIK_DOWN});
    keyboard_poll();
    EXPECT_EQ(keys_down(), std::vector<int32_t>{DIK_UP}) << "the snapshot stays as it was";

    ASSERT_EQ(keyboard_init(), 1);
    keyboard_poll();
    EXPECT_EQ(keys_down(), std::vector<int32_t>{DIK_DOWN});
}

TEST_F(Keyboard, ScriptedKeysArriveAtThePollAfterTheirFrame) {
    HeadlessScript script;
    script.events.push_back({0, HEADLESS_KEYS, {DIK_SPACE}});
    script.events.push_back({2, HEADLESS_KEYS, {DIK_ESCAPE}});
    headless_set_script(script);
    keyboard_poll();
    EXPECT_EQ(key_down(DIK_SPACE), 128);
    platform()->frame_skipped(); // one frame passes: the script is at frame 1
    keyboard_poll();
    // The script is at frame 1 and the line waits for frame 2.
    EXPECT_EQ(key_down(DIK_ESCAPE), 0);
    platform()->frame_skipped();
    keyboard_poll();
    // The new line replaces the held keys, so SPACE is gone as well.
    EXPECT_EQ(keys_down(), std::vector<int32_t>{DIK_ESCAPE});
}

} // namespace
