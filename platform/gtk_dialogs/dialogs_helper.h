// A desktop host's dialogs through the helper program vellanor-dialogs (GTK): it shows them,
// started without a shell, and answers in records. POSIX; the SDL peer uses it.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The dialog entry: the request as the helper's arguments, the helper's records as the reply.
bool dialogs_helper_show(const PlatformDialogRequest* request, PlatformDialogReply* reply);

// The helper's full path: $VELLANOR_DIALOGS when set, else "vellanor-dialogs" beside the running
// executable, else the first executable "vellanor-dialogs" in the folders of $PATH. False when
// none is found.
bool dialogs_helper_find_helper(std::string* path);

// Supplied by the host: waits until `fd` can be read (or is closed at the other end); false when
// the host is told to quit first (a quit signal), which ends the dialog with the game.
bool dialogs_helper_wait_readable(int fd);

// Runs the helper with `arguments` (without the program name) as its argument vector, no shell,
// and waits for it. Its standard output is the reply. True when it exited with 0 (a choice was
// made); false on cancel, on any failure, and when the helper cannot be found or started.
bool dialogs_helper_run_helper(const std::vector<std::string>& arguments, std::string* reply);

// The helper's reply: a sequence of records, each a line "key length" followed by exactly
// `length` bytes of value and a newline, so that a value may hold any byte. The lookups find the
// first record with the key.
struct DialogsHelperField {
    const char* text; // not terminated
    size_t length;
};
bool dialogs_helper_reply_field(const char* reply, size_t size, const char* key,
                                DialogsHelperField* field);
// A field holding one decimal number, optionally negative, that fits in 32 bits.
bool dialogs_helper_reply_number(const char* reply, size_t size, const char* key, int32_t* value);
// A field of exactly `count` such numbers separated by commas ("custom" colours).
bool dialogs_helper_reply_numbers(const char* reply, size_t size, const char* key, int32_t* values,
                                  int32_t count);
