// The table of peers and the contract's defaults for the entries a peer leaves out.
#include "platform/headless/headless.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PlatformTable, ChoosesPeersByNameOnly) {
    ASSERT_TRUE(platform_select("headless"));
    EXPECT_STREQ(platform()->name, "headless");
    EXPECT_FALSE(platform_select("no such host"));
    EXPECT_FALSE(platform_select(""));
    EXPECT_STREQ(platform()->name, "headless") << "a refused name keeps the choice";
}

// The headless peer leaves init, the audio lock and the dialogs to the contract.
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
}

} // namespace
