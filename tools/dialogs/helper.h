// The dialog helper vellanor-dialogs: the request read from its arguments and the reply it prints.
//
// Usage: vellanor-dialogs KIND [OPTION VALUE]...
//   colour --initial VALUE --custom V1,...,V16   (colour values 0x00BBGGRR in decimal)
//   font [--face NAME] [--size TENTHS] [--effects]
//   open|save [--title T] [--folder F] [--name N] [--filter DESCRIPTION WILDCARDS]...
//             [--filter-index I]                  (1-based; wildcards separated by ';')
//   folder [--title T] [--folder F]
//   printer
//   resolution                                    (the display's vertical dots per inch)
// The reply on standard output is a sequence of records "key length\n" + value + "\n". The
// exit status is 0 when a choice was made, 1 when the dialog was cancelled, 2 on failure (bad
// arguments, no display).
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr int HELPER_CHOSEN = 0;
constexpr int HELPER_CANCELLED = 1;
constexpr int HELPER_FAILED = 2;

struct HelperFilter {
    const char* description;
    const char* wildcards;
};

struct HelperRequest {
    const char* kind = "";
    const char* title = nullptr;
    const char* folder = nullptr;
    const char* name = nullptr;
    const char* face = nullptr;
    std::vector<HelperFilter> filters;
    int32_t filter_index = 0;
    int32_t initial_colour = 0;
    std::vector<int32_t> custom_colours;
    int32_t size_tenths = 0;
    bool effects = false;
};

// Text from the runtime (UTF-8, or else the Windows-1252 code page) as UTF-8 for GTK.
std::string helper_display_text(const char* text);

void helper_reply_text(const char* key, const std::string& value);
void helper_reply_number(const char* key, int64_t value);

// Colour values 0x00BBGGRR and GTK's colours.
GdkRGBA helper_rgba_of(int32_t colour);
int32_t helper_colour_of(const GdkRGBA& rgba);

// The window role a dialog takes once it is ready for keys: set from the dialog's own loop when
// nothing else is pending, so that keys typed after it are taken by that loop. Keys typed while
// the dialog is still being set up (a chooser putting its preset name in) may be lost; a test
// that types into a dialog waits for this role first.
constexpr const char* HELPER_READY_ROLE = "vellanor-dialog-ready";
// The property of the dialog's window that holds the text of its focused text entry (UTF-8),
// set from the dialog's loop whenever that text changes. The loop can be far behind the keys
// sent to it (a chooser's location entry that loads a crowded folder for its completions stops
// it for tens of seconds on a busy machine), so a test that types into an entry waits for the
// text to be there before it presses a key that acts on it, or counts the time to close from it.
constexpr const char* HELPER_ENTRY_PROPERTY = "_VELLANOR_ENTRY_TEXT";
// gtk_dialog_run, marking the dialog ready once its loop runs and keeping the entry property.
gint helper_dialog_run(GtkDialog* dialog);

// The dialogs; each returns the exit status.
int helper_run_file_chooser(const HelperRequest& request, GtkFileChooserAction action);
int helper_run_colour(const HelperRequest& request);
int helper_run_font(const HelperRequest& request);
int helper_run_printer(const HelperRequest& request);
