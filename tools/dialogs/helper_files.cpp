// The file choosers of the helper: open, save and select-folder.
#include "tools/dialogs/helper.h"

#include <cstring>

namespace {

const char* default_title(GtkFileChooserAction action) {
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) return "Save As";
    if (action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER) return "Select Folder";
    return "Open";
}

const char* accept_label(GtkFileChooserAction action) {
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) return "_Save";
    if (action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER) return "_Select";
    return "_Open";
}

// One wildcard of a filter; "*.*", every file with a dot on the systems the lists come from,
// stands for every file.
void add_wildcard(GtkFileFilter* filter, const std::string& wildcard) {
    if (wildcard.empty()) return;
    gtk_file_filter_add_pattern(filter, wildcard == "*.*" ? "*" : wildcard.c_str());
}

// Wildcards separated by ';', blanks around them ignored.
void add_wildcards(GtkFileFilter* filter, const char* wildcards) {
    std::string list = wildcards;
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find(';', at);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(at, end - at);
        size_t first = item.find_first_not_of(' ');
        size_t last = item.find_last_not_of(' ');
        if (first != std::string::npos) add_wildcard(filter, item.substr(first, last - first + 1));
        at = end + 1;
    }
}

void add_filters(GtkFileChooser* chooser, const HelperRequest& request) {
    GtkFileFilter* preselected = nullptr;
    for (size_t i = 0; i < request.filters.size(); ++i) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter,
                                 helper_display_text(request.filters[i].description).c_str());
        add_wildcards(filter, request.filters[i].wildcards);
        gtk_file_chooser_add_filter(chooser, filter);
        if (static_cast<int32_t>(i) + 1 == request.filter_index || i == 0) preselected = filter;
    }
    if (preselected) gtk_file_chooser_set_filter(chooser, preselected);
}

GtkWidget* find_chooser_widget(GtkWidget* widget) {
    if (GTK_IS_FILE_CHOOSER_WIDGET(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child && !found; child = child->next) {
        found = find_chooser_widget(GTK_WIDGET(child->data));
    }
    g_list_free(children);
    return found;
}

// The first text entry inside `widget` that is shown: the location entry of a chooser.
GtkWidget* find_entry(GtkWidget* widget) {
    if (GTK_IS_ENTRY(widget) && gtk_widget_get_visible(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child && !found; child = child->next) {
        found = find_entry(GTK_WIDGET(child->data));
    }
    g_list_free(children);
    return found;
}

void set_current_folder(GtkFileChooser* chooser, const char* folder) {
    GFile* file = folder ? g_file_new_for_path(folder) : nullptr;
    if (!file) {
        gchar* here = g_get_current_dir();
        file = g_file_new_for_path(here);
        g_free(here);
    }
    gtk_file_chooser_set_current_folder_file(chooser, file, nullptr);
    g_object_unref(file);
}

// The preset of the open and save dialogs: the folder shown and the name in the name field.
void preset_file(GtkWidget* dialog, const HelperRequest& request, GtkFileChooserAction action) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    set_current_folder(chooser, request.folder);
    if (!request.name) return;
    std::string name = helper_display_text(request.name);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
        gtk_file_chooser_set_current_name(chooser, name.c_str());
        return;
    }
    // An open dialog has no name field until its location entry is shown: show it, let the
    // folder load, then put the name in.
    gtk_widget_show(dialog);
    while (gtk_events_pending()) gtk_main_iteration();
    GtkWidget* widget = find_chooser_widget(dialog);
    if (!widget) return;
    g_signal_emit_by_name(widget, "location-popup", "");
    if (GtkWidget* entry = find_entry(widget)) {
        gtk_entry_set_text(GTK_ENTRY(entry), name.c_str());
        gtk_editable_set_position(GTK_EDITABLE(entry), -1);
    }
}

// The preset of the folder dialog: the initial folder is the one shown, so that accepting at
// once chooses it (a folder row selected in its parent would be entered, not chosen, by Return).
void preset_folder(GtkFileChooser* chooser, const char* folder) {
    set_current_folder(chooser, folder && folder[0] != 0 ? folder : nullptr);
}

// The chosen path, or null when the choice does not meet the dialog's rules (an open dialog
// takes only files that exist).
gchar* chosen_path(GtkFileChooser* chooser, GtkFileChooserAction action) {
    gchar* path = gtk_file_chooser_get_filename(chooser);
    if (path && action == GTK_FILE_CHOOSER_ACTION_OPEN &&
        !g_file_test(path, G_FILE_TEST_IS_REGULAR)) {
        g_free(path);
        return nullptr;
    }
    return path;
}

} // namespace

int helper_run_file_chooser(const HelperRequest& request, GtkFileChooserAction action) {
    std::string title = request.title ? helper_display_text(request.title) : default_title(action);
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title.c_str(), nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                    accept_label(action), GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    // A save dialog takes a new name in an existing folder and asks nothing about old files.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    add_filters(chooser, request);
    if (action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER) {
        preset_folder(chooser, request.folder);
    } else {
        preset_file(dialog, request, action);
    }

    gchar* path = nullptr;
    while (!path) {
        if (helper_dialog_run(GTK_DIALOG(dialog)) != GTK_RESPONSE_ACCEPT) return HELPER_CANCELLED;
        path = chosen_path(chooser, action);
    }
    helper_reply_text("path", path);
    g_free(path);
    return HELPER_CHOSEN;
}
