// The headless host: its script parser, when script lines take effect, its clock, audio and hooks.
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Feeds script texts to the parser and checks the events or the error it gives, then drives the
// headless platform through its Platform table as a game would. The fixture selects and resets the
// host before each test and resets it again afterwards, because the headless functions act on one
// host for the whole process. Presents and skipped frames are the steps of time here: as the tests
// make them, script lines take effect, the clock moves, audio is pulled and the hooks are called.
HeadlessScript parse_ok(const std::string& text) {
    HeadlessScript script;
    std::string error;
    EXPECT_TRUE(headless_parse_script(text.data(), text.size(), &script, &error))
        << "script: " << text << " error: " << error;
    return script;
}

struct BadScript {
    const char* text;
    const char* why; // a fragment of the error
};

// The script, its lines parted by " | ".
void PrintTo(const BadScript& c, std::ostream* os) {
    // A newline is printed as a bar, so that a script of several lines stays on one line of the
    // test output.
    for (const char* p = c.text; *p; ++p) {
        if (*p == '\n')
            *os << " | ";
        else
            *os << *p;
    }
}

class HeadlessScriptErrors : public testing::TestWithParam<BadScript> {};

TEST_P(HeadlessScriptErrors, RefusesWithLineAndReason) {
    const BadScript& bad = GetParam();
    HeadlessScript script;
    std::string error;
    EXPECT_FALSE(headless_parse_script(bad.text, std::strlen(bad.text), &script, &error));
    // Matched as a fragment, so a case pins only the part of the message that matters to it.
    EXPECT_NE(error.find(bad.why), std::string::npos) << "error was: " << error;
}

// Lines are counted from 1, and frame numbers may repeat but not fall. 256 is one more than a key
// code's uint8_t can hold, and 99999999999 is past int32_t: both must be refused, not wrapped.
INSTANTIATE_TEST_SUITE_P(Table, HeadlessScriptErrors,
                         testing::Values(BadScript{"x up", "line 1: a frame number"},
                                         BadScript{"0 up\n-3 down", "line 2: a frame number"},
                                         BadScript{"5 up\n4 down", "backwards"},
                                         BadScript{"1", "follow"},
                                         BadScript{"1 jump", "unknown key 'jump'"},
                                         BadScript{"1 256", "unknown key '256'"},
                                         BadScript{"1 focus-lost up", "stands alone"},
                                         BadScript{"1 - up", "stands alone"},
                                         BadScript{"1 quit now", "stands alone"},
                                         BadScript{"99999999999 up", "a frame number"}));

TEST(HeadlessScript, ReadsNamesCodesCommentsAndEvents) {
    HeadlessScript script = parse_ok("# a comment\n"
                                     "0 space\n"
                                     "\n"
                                     "3 left 205   # two keys\r\n"
                                     "3 focus-lost\n"
                                     "9 -\n"
                                     "9 display-lost\n"
                                     "12 focus-gained");
    // The comment line and the blank line give no event, which leaves six; the last line counts
    // although no newline ends it.
    ASSERT_EQ(script.events.size(), 6u);
    EXPECT_EQ(script.events[0].frame, 0);
    EXPECT_EQ(script.events[0].keys, std::vector<uint8_t>{57});
    // Names and numbers mix: left becomes 203 and 205 is taken as it stands, while the trailing
    // comment and the carriage return are dropped.
    EXPECT_EQ(script.events[1].keys, (std::vector<uint8_t>{203, 205}));
    EXPECT_EQ(script.events[2].kind, HEADLESS_FOCUS_LOST);
    EXPECT_EQ(script.events[3].kind, HEADLESS_KEYS);
    // A dash is an ordinary key line with no keys, which is how a script lets go of everything
    // held.
    EXPECT_TRUE(script.events[3].keys.empty());
    EXPECT_EQ(script.events[4].kind, HEADLESS_DISPLAY_LOST);
    EXPECT_EQ(script.events[5].kind, HEADLESS_FOCUS_GAINED);
    EXPECT_EQ(script.events[5].frame, 12);
}

class Headless : public testing::Test {
  protected:
    // The platform is selected before its table is fetched, so host points at the headless one.
    void SetUp() override {
        platform_select("headless");
        headless_reset();
        host = platform();
    }
    void TearDown() override { headless_reset(); }

    // Fetches the whole key table on each call, so the answer is as of the latest present; code
    // must be below PLATFORM_KEY_COUNT.
    uint8_t key(int32_t code) {
        uint8_t keys[PLATFORM_KEY_COUNT];
        host->key_state(keys);
        return keys[code];
    }

    // One pixel of two bytes is enough, as these tests count presents and do not look at the
    // picture. The result is dropped, so a test that cares about a lost display calls
    // host->present itself.
    void present() {
        uint16_t pixel = 0;
        PlatformImage image{reinterpret_cast<uint8_t*>(&pixel), 1, 1, 2, 16};
        host->present(&image, nullptr);
    }

    // Empties the queue, so a later call returns only the events that came after this one.
    std::vector<int32_t> drain_events() {
        std::vector<int32_t> events;
        for (int32_t e = host->next_event(); e != PLATFORM_EVENT_NONE; e = host->next_event())
            events.push_back(e);
        return events;
    }

    const Platform* host = nullptr;
};

TEST_F(Headless, ScriptLinesTakeEffectAfterTheirPresent) {
    ASSERT_TRUE(host->display_open(640, 480, 16, "t", 0));
    // The frame 0 line holds before any present. A later line replaces the whole set of keys: at
    // frame 2 up is released only because that line does not name it.
    headless_set_script(parse_ok("0 up\n2 left down\n3 -\n"));
    EXPECT_EQ(key(200), 0x80);
    present();
    EXPECT_EQ(key(200), 0x80) << "frame 2's line waits for the second present";
    present();
    EXPECT_EQ(key(200), 0);
    EXPECT_EQ(key(203), 0x80);
    EXPECT_EQ(key(208), 0x80);
    present();
    EXPECT_EQ(key(203), 0);
}

TEST_F(Headless, FocusAndDisplayLossBecomeEvents) {
    ASSERT_TRUE(host->display_open(640, 480, 16, "t", 0));
    headless_set_script(parse_ok("1 focus-lost\n2 focus-gained\n2 display-lost\n5 quit\n"));
    EXPECT_TRUE(drain_events().empty());
    present();
    EXPECT_FALSE(host->has_focus());
    EXPECT_EQ(host->focus_losses(), 1u);
    EXPECT_EQ(drain_events(), std::vector<int32_t>{PLATFORM_EVENT_FOCUS_LOST});
    // A skipped frame moves the script on just as a present does, so both lines of frame 2 take
    // effect here, in script order.
    host->frame_skipped();
    EXPECT_EQ(drain_events(),
              (std::vector<int32_t>{PLATFORM_EVENT_FOCUS_GAINED, PLATFORM_EVENT_DISPLAY_LOST}));
    uint16_t pixel = 0;
    PlatformImage image{reinterpret_cast<uint8_t*>(&pixel), 1, 1, 2, 16};
    EXPECT_EQ(host->present(&image, nullptr), PLATFORM_PRESENT_LOST);
    EXPECT_EQ(host->present(&image, nullptr), PLATFORM_PRESENT_LOST) << "lost until restored";
    EXPECT_TRUE(host->display_restore());
    EXPECT_EQ(host->present(&image, nullptr), PLATFORM_PRESENT_OK);
    // The first present, the skipped frame, the two refused as lost and the one after the restore
    // make five, which is also what brings the quit line of frame 5 into effect.
    EXPECT_EQ(headless_present_count(), 5);
    EXPECT_EQ(drain_events(), std::vector<int32_t>{PLATFORM_EVENT_QUIT}) << "the window closed";
}

TEST_F(Headless, ClockAdvancesPerFrameAndSleepWithoutWaiting) {
    ASSERT_TRUE(host->display_open(640, 480, 16, "t", 0));
    for (int i = 0; i < 60; ++i) present();
    // A frame is not a whole number of ticks: 1000000 / 60 is 16666.67, and sixty steps cut to
    // 16666 would end at 999960. The exact sum shows that the remainder is not lost.
    EXPECT_EQ(host->counter(), 1000000) << "60 frames are one virtual second";
    host->sleep_ms(500);
    EXPECT_EQ(host->counter(), 1500000);
    EXPECT_EQ(host->frequency(), HEADLESS_COUNTER_FREQUENCY);
}

TEST_F(Headless, AudioIsPulledAsTheClockAdvancesAndCaptured) {
    ASSERT_TRUE(host->display_open(640, 480, 16, "t", 0));
    int64_t pulled = 0;
    // Captures nothing, so it can be passed as a plain function; its running count of frames comes
    // in through user.
    auto pull = [](int16_t* samples, int32_t frames, void* user) {
        int64_t* count = static_cast<int64_t*>(user);
        for (int32_t i = 0; i < frames; ++i) {
            // Left holds the frame's index and right its negative, so a captured sample tells
            // which frame it came from. The check at frame 1000 stays well inside int16_t.
            samples[2 * i] = static_cast<int16_t>(*count + i);
            samples[2 * i + 1] = static_cast<int16_t>(-(*count + i));
        }
        *count += frames;
    };
    ASSERT_TRUE(host->audio_open(pull, &pulled));
    // Switched on before the first present, so that the capture starts with frame 0 and indexes
    // match.
    headless_capture_audio(true);
    for (int i = 0; i < 60; ++i) present();
    EXPECT_EQ(pulled, PLATFORM_AUDIO_RATE);
    const std::vector<int16_t>& audio = headless_audio();
    ASSERT_EQ(audio.size(), size_t{2 * PLATFORM_AUDIO_RATE});
    EXPECT_EQ(audio[2 * 1000], 1000);
    EXPECT_EQ(audio[2 * 1000 + 1], -1000);
}

TEST_F(Headless, HooksSeePresentsSoundsMessages) {
    struct Seen {
        std::vector<std::string> lines;
    } seen;
    HeadlessHooks hooks{};
    // One user pointer serves all three hooks, so the lines also show the order of calls across
    // them.
    hooks.user = &seen;
    hooks.present = [](int32_t n, const PlatformImage* image, const PlatformGamma*, void* u) {
        // A skipped frame reaches this hook too, with its own number but a null image.
        static_cast<Seen*>(u)->lines.push_back("present " + std::to_string(n) +
                                               (image ? "" : " (not shown)"));
    };
    hooks.sound = [](int32_t slot, void* u) {
        static_cast<Seen*>(u)->lines.push_back("sound " + std::to_string(slot));
    };
    hooks.message = [](const char* caption, const char* text, void* u) {
        static_cast<Seen*>(u)->lines.push_back(std::string("message ") + caption + ": " + text);
    };
    headless_set_hooks(hooks);
    ASSERT_TRUE(host->display_open(640, 480, 16, "t", 0));
    present();
    host->audio_started(3);
    host->frame_skipped();
    // The box writes its text to stderr as well as calling the hook, so both are checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(host->message_box("Error", 0, "Something"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Something\n");
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"present 1", "sound 3", "present 2 (not shown)",
                                                    "message Error: Something"}));
}

TEST_F(Headless, FailuresOnRequest) {
    headless_fail_display(true);
    headless_fail_audio(true);
    EXPECT_FALSE(host->display_open(640, 480, 16, "t", 0));
    EXPECT_FALSE(host->audio_open([](int16_t*, int32_t, void*) {}, nullptr));
    EXPECT_EQ(host->display_window(), nullptr);
}

} // namespace
