// Tests of the share links: a recording goes into a link and comes back byte for byte; base64url
// with and without padding; and every damage a link can come with (a bit flipped, a cut, too
// long, not base64url, not zlib, bytes after its end, a tiny stream inflating past 4 MiB) is
// refused with its reason and no recording.
#include "app/recording.h"
#include "app/recording_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string recording_text() {
    const AppRecordingHeader header{1,    "1.0.0", "sdl", "2027-01-03T21:45:12Z",
                                    4000, 25,      2,     0x0123456789abcdefull};
    std::string text = app_format_recording_header(header) + "0 -\n";
    for (int32_t frame = 5; frame < 4000; frame += 7) {
        text += std::to_string(frame) + (frame % 2 ? " 75\n" : " -\n");
    }
    return text + "4000 quit\n";
}

// The link of `stream` (any bytes, taken as the compressed recording) on the page index.html.
std::string link_of_stream(const std::string& stream) {
    return std::string(APP_LINK_DEFAULT_PAGE) + APP_LINK_MARK + app_base64url_encode(stream);
}

std::string stream_of(const std::string& bytes) {
    std::string stream, error;
    EXPECT_TRUE(app_link_deflate(bytes, &stream, &error)) << error;
    return stream;
}

TEST(AppRecordingLink, ARecordingComesBackFromItsLinkByteForByte) {
    const std::string text = recording_text();
    std::string link, error;
    ASSERT_TRUE(
        app_link_of_recording(text, "https://example.org/vellanor/index.html", &link, &error))
        << error;
    const std::string page = "https://example.org/vellanor/index.html#play=";
    ASSERT_EQ(link.rfind(page, 0), 0u) << link;
    EXPECT_EQ(link.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                     "0123456789-_",
                                     page.size()),
              std::string::npos)
        << "not base64url without padding: " << link;
    EXPECT_LT(link.size(), text.size()) << "the recording is not compressed";
    // As made, with padding added, after text before the mark and before other fields after it.
    const std::string data = link.substr(page.size());
    const std::string padding(static_cast<size_t>((4 - data.size() % 4) % 4), '=');
    for (const std::string& form : {link, link + padding, "see " + link + "&t=30",
                                    std::string(APP_LINK_MARK) + data + padding + "&x"}) {
        std::string got;
        ASSERT_TRUE(app_recording_of_link(form, APP_RECORDING_MAX, &got, &error))
            << form << ": " << error;
        EXPECT_EQ(got, text) << form;
    }
    // Read as --play and --verify-recording read it.
    AppRecordingHeader header;
    HeadlessScript script;
    ASSERT_EQ(app_read_recording(link, &header, &script, &error), APP_RECORDING_OK) << error;
    EXPECT_EQ(header.frames, 4000);
    EXPECT_EQ(header.state, 0x0123456789abcdefull);
    EXPECT_EQ(script.events.back().frame, 4000);
}

TEST(AppRecordingLink, Base64urlWithAndWithoutPadding) {
    struct Case {
        std::string text;
        bool ok;
        std::string bytes_or_error;
    };
    const Case cases[] = {
        {"", true, ""},
        {"Zg", true, "f"},
        {"Zg==", true, "f"},
        {"Zm8", true, "fo"},
        {"Zm8=", true, "fo"},
        {"Zm9v", true, "foo"},
        {"-_8", true, "\xfb\xff"},
        {"Zg=", false, "padding"},
        {"Zg===", false, "padding"},
        {"Z=g=", false, "'=' at character 2"},
        {"Zm9vY", false, "length"},
        {"Zh", false, "bits past the last byte"},
        {"Zm+v", false, "'+' at character 3"},
        {"Zm/v", false, "'/' at character 3"},
        {"Zm9v\nA", false, "byte 0x0a at character 5"},
    };
    for (const Case& c : cases) {
        std::string bytes, error;
        EXPECT_EQ(app_base64url_decode(c.text, &bytes, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes_or_error) << c.text;
            EXPECT_EQ(app_base64url_encode(bytes), c.text.substr(0, c.text.find('='))) << c.text;
        } else {
            EXPECT_NE(error.find(c.bytes_or_error), std::string::npos) << c.text << ": " << error;
        }
    }
    std::string all;
    for (int32_t byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    for (size_t length = 0; length <= 6; ++length) {
        std::string back, error;
        const std::string part = all.substr(250 - length, length);
        ASSERT_TRUE(app_base64url_decode(app_base64url_encode(part), &back, &error)) << error;
        EXPECT_EQ(back, part);
    }
    std::string back, error;
    ASSERT_TRUE(app_base64url_decode(app_base64url_encode(all), &back, &error)) << error;
    EXPECT_EQ(back, all);
}

TEST(AppRecordingLink, ADamagedLinkIsRefusedWithItsReason) {
    const std::string stream = stream_of(recording_text());
    std::string flipped = stream;
    flipped[flipped.size() / 2] ^= 0x10;
    // A stream of 5 MiB of one letter: a few kilobytes that inflate past the bound.
    const std::string bomb = stream_of(std::string(5 * 1024 * 1024, 'a'));
    ASSERT_LT(bomb.size(), 16u * 1024);
    const std::string whole = link_of_stream(stream);
    struct Case {
        const char* name;
        std::string link;
        const char* error;
    };
    const Case cases[] = {
        {"a bit flipped", link_of_stream(flipped), "a damaged link: "},
        {"cut short", link_of_stream(stream.substr(0, stream.size() - 9)), "ends early"},
        {"cut to a length base64url has not", whole.substr(0, whole.find('=') + 1 + 41), "length"},
        {"bytes after its end", link_of_stream(stream + "more"), "past the end"},
        {"not zlib's", link_of_stream("# vellanor-recording 1\n"), "does not inflate"},
        {"no recording", "index.html#play=", "without a recording"},
        {"no recording before another field", "index.html#play=&t=3", "without a recording"},
        {"not base64url", "index.html#play=eNpz!S0u", "'!' at character 5"},
        {"standard base64", "index.html#play=eNp+S0u", "'+' at character 4"},
        {"too long", whole + std::string(APP_LINK_MAX - whole.size() + 1, 'A'), "2 MiB"},
        {"over 4 MiB inflated", link_of_stream(bomb), "past 4 MiB"},
    };
    for (const Case& c : cases) {
        std::string recording = "untouched", error;
        EXPECT_FALSE(app_recording_of_link(c.link, APP_RECORDING_MAX, &recording, &error))
            << c.name;
        EXPECT_TRUE(recording.empty()) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": " << error;
        AppRecordingHeader header;
        HeadlessScript script;
        EXPECT_EQ(app_read_recording(c.link, &header, &script, &error), APP_RECORDING_NOT)
            << c.name;
    }
    // At the bound itself the bomb's first 4 MiB would do; one byte more would not.
    const std::string at_bound = stream_of(std::string(APP_RECORDING_MAX, 'a'));
    std::string recording, error;
    EXPECT_TRUE(
        app_recording_of_link(link_of_stream(at_bound), APP_RECORDING_MAX, &recording, &error))
        << error;
    EXPECT_EQ(recording.size(), static_cast<size_t>(APP_RECORDING_MAX));
    EXPECT_FALSE(
        app_recording_of_link(link_of_stream(at_bound), APP_RECORDING_MAX - 1, &recording, &error));
}

TEST(AppRecordingLink, WhatMakesNoLinkAndHowALinkIsNamed) {
    std::string link, error;
    EXPECT_FALSE(app_link_of_recording(std::string(APP_RECORDING_MAX + 1, 'a'), "index.html", &link,
                                       &error));
    EXPECT_NE(error.find("4 MiB"), std::string::npos) << error;
    EXPECT_FALSE(app_link_of_recording("# vellanor-recording 1\n", "a.html#play=x", &link, &error));
    EXPECT_NE(error.find("holds #play="), std::string::npos) << error;
    // A link that does not inflate to a recording is read as one that is not.
    ASSERT_TRUE(app_link_of_recording("0 space\n", "index.html", &link, &error)) << error;
    AppRecordingHeader header;
    HeadlessScript script;
    EXPECT_EQ(app_read_recording(link, &header, &script, &error), APP_RECORDING_NOT);
    EXPECT_NE(error.find("not a Vellanor recording"), std::string::npos) << error;
    // Messages name a long link by its start and length; a file's name stays as it is.
    const std::string long_link = "index.html#play=" + std::string(3000, 'A');
    EXPECT_EQ(app_recording_source_name(long_link),
              long_link.substr(0, 48) + "... (3016 characters)");
    const std::string long_path = std::string(300, 'd') + "/game.replay";
    EXPECT_EQ(app_recording_source_name(long_path), long_path);
    EXPECT_FALSE(app_is_recording_link(long_path));
}

} // namespace
