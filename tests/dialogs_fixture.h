// The cancel result of every requester, for the tests of each host's dialogs.
#pragma once

#include "runtime/core/strings.h"
#include "runtime/dialogs/dialogs.h"

#include <gtest/gtest.h>

// Every requester gives its cancel result and writes nothing at the workspace cursor.
inline void expect_all_cancelled(const char* why) {
    if (!str_workspace_begin()) str_workspace_init();
    str_set_cursor(str_workspace_begin());
    char* start = str_cursor();
    EXPECT_EQ(request_colour(), -1) << why;
    EXPECT_EQ(request_font("Sans", 10, CF_EFFECTS), 0) << why;
    EXPECT_EQ(requested_font_size(), 0) << why;
    EXPECT_EQ(requested_font_colour(), 0) << why;
    EXPECT_STREQ(request_open_file("T", "/tmp/a.txt", "All|*.*", 1), "") << why;
    EXPECT_STREQ(request_save_file("T", "/tmp/a.txt", "All|*.*", 1), "") << why;
    EXPECT_STREQ(request_folder("T", "/tmp"), "") << why;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(request_printer(), 0) << why;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << why;
    EXPECT_EQ(str_cursor(), start) << why;
}
