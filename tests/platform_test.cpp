// The table of peers and the contract's defaults for the entries a peer leaves out.
#include "platform/headless/headless.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

TEST(PlatformTable, ChoosesPeersByNameOnly) {
    ASSERT_TRUE(platform_select("headless"));
    EXPECT_STREQ(platform()->name, "headless");
    EXPECT_FALSE(platform_select("no such host"));
    EXPECT_FALSE(platform_select(""));
    EXPECT_STREQ(platform()->name, "headless") << "a refused name keeps the choice";
}

// The headless peer leaves init, the audio lock, the dialogs and the files to the contract.
TEST(PlatformDefaults, EntriesLeftOutAnswerTheirDefaults) {
    ASSERT_TRUE(platform_select("headless"));
    headless_reset();
    const Platform* host = platform();
    ASSERT_NE(host->init, nullptr);
    EXPECT_TRUE(host->init());
    ASSERT_NE(host->audio_lock, nullptr);
    ASSERT_NE(host->audio_unlock, nullptr);
    host->audio_lock();
    host->audio_unlock();

    ASSERT_NE(host->dialog, nullptr);
    PlatformDialogRequest request{};
    request.kind = PLATFORM_DIALOG_OPEN_FILE;
    PlatformDialogReply reply{};
    reply.text_length = 7;
    EXPECT_FALSE(host->dialog(&request, &reply));
    EXPECT_EQ(reply.text_length, 7) << "a cancelled dialog leaves the reply alone";

    // The default files are the system's own, which refuse a folder (fopen would open it).
    EXPECT_EQ(host->file_open("/"), nullptr);
    const std::string path = testing::TempDir() + "platform_default_file";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("bytes", out);
    std::fclose(out);
    PlatformFile* file = host->file_open(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(host->file_size(file), 5);
    char bytes[8] = {};
    EXPECT_EQ(host->file_read(file, 1, bytes, sizeof bytes), 4);
    EXPECT_STREQ(bytes, "ytes");
    host->file_close(file);
    std::remove(path.c_str());
}

} // namespace
