// The dialog helper's entry: reads the request from its arguments and shows the dialog.
#include "tools/dialogs/helper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Turns the arguments into a HelperRequest, shows the one dialog its kind names, and ends the
// process with that run's result as the exit status. main parses everything before GTK starts,
// then run_request picks the function for the kind; answers go to stdout through
// helper_reply_text. helper_dialog_run wraps gtk_dialog_run and uses the window role and a window
// property to show outside the process when the dialog is ready and what its focused entry holds.
// The process leaves through finish, which must flush stdout before it exits.
bool parse_number(const char* text, int32_t* value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    // An empty text leaves end at text, and "12x" leaves it at the x; both are refused. The range
    // test matters where long is wider than 32 bits.
    if (end == text || *end != 0 || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    *value = static_cast<int32_t>(parsed);
    return true;
}

// Splits at commas and needs a number in each place: "1,,2", "1," and an empty text all fail on
// the empty item. Numbers read before a failure stay in values.
bool parse_numbers(const char* text, std::vector<int32_t>* values) {
    std::string list = text;
    size_t at = 0;
    while (true) {
        size_t comma = list.find(',', at);
        std::string item = list.substr(at, comma == std::string::npos ? comma : comma - at);
        int32_t value = 0;
        if (!parse_number(item.c_str(), &value)) return false;
        values->push_back(value);
        if (comma == std::string::npos) return true;
        at = comma + 1;
    }
}

// Reads the options after the kind; false on an unknown option or a missing value.
bool parse_request(int argc, char** argv, HelperRequest* request) {
    // Needs argc of at least 2, which main checks first.
    request->kind = argv[1];
    for (int i = 2; i < argc; ++i) {
        const char* option = argv[i];
        bool has_value = i + 1 < argc;
        if (std::strcmp(option, "--effects") == 0) {
            request->effects = true;
        } else if (std::strcmp(option, "--filter") == 0 && i + 2 < argc) {
            // The only option with two values. If fewer than two arguments follow, the branch is
            // not taken and the request is refused further down.
            request->filters.push_back({argv[i + 1], argv[i + 2]});
            i += 2;
        } else if (!has_value) {
            // From here on one more argument is certain to exist, so each branch may read
            // argv[++i]. It is taken as it stands, even if it looks like an option: "--title
            // --effects" sets the title to "--effects".
            return false;
        } else if (std::strcmp(option, "--title") == 0) {
            request->title = argv[++i];
        } else if (std::strcmp(option, "--folder") == 0) {
            request->folder = argv[++i];
        } else if (std::strcmp(option, "--name") == 0) {
            request->name = argv[++i];
        } else if (std::strcmp(option, "--face") == 0) {
            request->face = argv[++i];
        } else if (std::strcmp(option, "--filter-index") == 0) {
            if (!parse_number(argv[++i], &request->filter_index)) return false;
        } else if (std::strcmp(option, "--initial") == 0) {
            if (!parse_number(argv[++i], &request->initial_colour)) return false;
        } else if (std::strcmp(option, "--size") == 0) {
            if (!parse_number(argv[++i], &request->size_tenths)) return false;
        } else if (std::strcmp(option, "--custom") == 0) {
            if (!parse_numbers(argv[++i], &request->custom_colours)) return false;
        } else {
            return false;
        }
    }
    return true;
}

int run_resolution() {
    double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    // GDK gives -1 when no resolution is set; written this way round, the test also refuses a NaN.
    if (!(resolution > 0)) return HELPER_FAILED;
    helper_reply_number("resolution", std::lround(resolution));
    return HELPER_CHOSEN;
}

int run_request(const HelperRequest& request) {
    std::string kind = request.kind;
    if (kind == "open") return helper_run_file_chooser(request, GTK_FILE_CHOOSER_ACTION_OPEN);
    if (kind == "save") return helper_run_file_chooser(request, GTK_FILE_CHOOSER_ACTION_SAVE);
    if (kind == "folder") {
        return helper_run_file_chooser(request, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    }
    if (kind == "colour") return helper_run_colour(request);
    if (kind == "font") return helper_run_font(request);
    if (kind == "printer") return helper_run_printer(request);
    if (kind == "resolution") return run_resolution();
    return HELPER_FAILED;
}

// Ends at once after the reply is out: GTK's memory is left to the end of the process.
[[noreturn]] void finish(int status) {
    // _exit does not flush stdio, so a reply still in the buffer would be lost without this.
    std::fflush(stdout);
    _exit(status);
}

} // namespace

// Text that is already valid UTF-8 is returned unchanged. Otherwise it is read as Windows-1252, so
// a lone byte E9 becomes the two bytes C3 A9; if that conversion fails, the invalid bytes are
// replaced instead.
std::string helper_display_text(const char* text) {
    if (g_utf8_validate(text, -1, nullptr)) return text;
    gchar* converted = g_convert(text, -1, "UTF-8", "WINDOWS-1252", nullptr, nullptr, nullptr);
    if (!converted) converted = g_utf8_make_valid(text, -1);
    std::string result = converted;
    g_free(converted);
    return result;
}

// Writes the key and the value's length in bytes, then the value on its own line: 2 copies give
// "copies 1" and then "2". The length lets a value hold line breaks without confusing the reader.
void helper_reply_text(const char* key, const std::string& value) {
    std::printf("%s %zu\n", key, value.size());
    std::fwrite(value.data(), 1, value.size(), stdout);
    std::fputc('\n', stdout);
}

namespace {

gboolean mark_ready(gpointer dialog) {
    gtk_window_set_role(GTK_WINDOW(dialog), HELPER_READY_ROLE);
    return G_SOURCE_REMOVE;
}

// Puts the entry's text into its window's entry property.
void publish_entry_text(GtkEditable* editable, gpointer) {
    GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(GTK_WIDGET(editable)));
    // A toplevel has no GdkWindow until it is realized, so there is nothing yet to hold the
    // property.
    if (!window) return;
    const gchar* text = gtk_entry_get_text(GTK_ENTRY(editable));
    gdk_property_change(window, gdk_atom_intern_static_string(HELPER_ENTRY_PROPERTY),
                        gdk_atom_intern_static_string("UTF8_STRING"), 8, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(text),
                        static_cast<gint>(std::strlen(text)));
}

// Follows each text entry that takes the focus (a chooser makes its location entry only when
// it is first shown): publishes its text now and whenever it changes.
void follow_focused_entry(GtkWindow*, GtkWidget* focus, gpointer) {
    if (!focus || !GTK_IS_ENTRY(focus)) return;
    // The mark stays on the entry, so focus coming back to it does not connect a second "changed"
    // handler.
    if (!g_object_get_data(G_OBJECT(focus), "vellanor-followed")) {
        g_object_set_data(G_OBJECT(focus), "vellanor-followed", GINT_TO_POINTER(1));
        g_signal_connect(focus, "changed", G_CALLBACK(publish_entry_text), nullptr);
    }
    publish_entry_text(GTK_EDITABLE(focus), nullptr);
}

} // namespace

gint helper_dialog_run(GtkDialog* dialog) {
    // A dialog may be run more than once; its focus handler is connected only the first time.
    if (!g_object_get_data(G_OBJECT(dialog), "vellanor-followed")) {
        g_object_set_data(G_OBJECT(dialog), "vellanor-followed", GINT_TO_POINTER(1));
        g_signal_connect_after(dialog, "set-focus", G_CALLBACK(follow_focused_entry), nullptr);
        // Focus set before the handler was connected raises no signal for it, so that entry is
        // followed by hand.
        if (GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog))) {
            follow_focused_entry(GTK_WINDOW(dialog), focus, nullptr);
        }
    }
    // Set before each run, so a ready role left by an earlier run is taken back. The low-priority
    // idle source then fires inside gtk_dialog_run's loop, once more urgent work such as layout
    // and drawing is done.
    gtk_window_set_role(GTK_WINDOW(dialog), "vellanor-dialog");
    g_idle_add_full(G_PRIORITY_LOW, mark_ready, dialog, nullptr);
    return gtk_dialog_run(dialog);
}

void helper_reply_number(const char* key, int64_t value) {
    helper_reply_text(key, std::to_string(value));
}

// Red is in the lowest byte: 0x804020 gives red 0x20, green 0x40 and blue 0x80, each divided by
// 255. The top byte is ignored.
GdkRGBA helper_rgba_of(int32_t colour) {
    GdkRGBA rgba;
    rgba.red = (colour & 0xFF) / 255.0;
    rgba.green = ((colour >> 8) & 0xFF) / 255.0;
    rgba.blue = ((colour >> 16) & 0xFF) / 255.0;
    rgba.alpha = 1.0;
    return rgba;
}

// The inverse of helper_rgba_of. Channels are clamped first so that none spills into its
// neighbour's byte, then rounded: 0.5 becomes 127.5 and so 128. Alpha is dropped.
int32_t helper_colour_of(const GdkRGBA& rgba) {
    auto byte = [](double channel) {
        return static_cast<int32_t>(std::lround(std::clamp(channel, 0.0, 1.0) * 255.0));
    };
    return byte(rgba.red) | byte(rgba.green) << 8 | byte(rgba.blue) << 16;
}

int main(int argc, char** argv) {
    HelperRequest request;
    if (argc < 2 || !parse_request(argc, argv, &request)) finish(HELPER_FAILED);
    // No argument is given to GTK: none of the caller's texts may be read as a GTK option.
    if (!gtk_init_check(nullptr, nullptr)) finish(HELPER_FAILED);
    finish(run_request(request));
}
