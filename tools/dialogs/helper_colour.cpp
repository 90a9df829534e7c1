// The colour dialog of the helper: GTK's colour chooser with basic and custom colours.
#include "tools/dialogs/helper.h"

#include <algorithm>

namespace {

constexpr int32_t CUSTOM_COLOURS = 16;
constexpr int32_t COLOURS_PER_LINE = 8;

// Eight hues in a light, a full and a dark row, and a row of greys from white to black.
std::vector<GdkRGBA> basic_palette() {
    const int32_t hues[COLOURS_PER_LINE] = {0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00,
                                            0xFFFF00, 0xFF0000, 0xFF0080, 0xFF00FF};
    std::vector<GdkRGBA> colours;
    for (double shade : {0.5, 1.0, -0.5}) {
        for (int32_t hue : hues) {
            GdkRGBA rgba = helper_rgba_of(hue);
            for (double* channel : {&rgba.red, &rgba.green, &rgba.blue}) {
                *channel = shade > 0 && shade < 1 ? *channel + (1 - *channel) * shade
                           : shade < 0            ? *channel * (1 + shade)
                                                  : *channel;
            }
            colours.push_back(rgba);
        }
    }
    for (int32_t i = 0; i < COLOURS_PER_LINE; ++i) {
        double level = 1.0 - i / static_cast<double>(COLOURS_PER_LINE - 1);
        colours.push_back({level, level, level, 1.0});
    }
    return colours;
}

// A colour made in the editor joins the front of the custom colours unless it is there already.
void keep_custom_colour(std::vector<int32_t>* custom, int32_t colour) {
    if (std::find(custom->begin(), custom->end(), colour) != custom->end()) return;
    custom->insert(custom->begin(), colour);
    custom->resize(CUSTOM_COLOURS);
}

} // namespace

int helper_run_colour(const HelperRequest& request) {
    std::vector<int32_t> custom = request.custom_colours;
    custom.resize(CUSTOM_COLOURS, 0);

    GtkWidget* dialog = gtk_color_chooser_dialog_new("Colour", nullptr);
    GtkColorChooser* chooser = GTK_COLOR_CHOOSER(dialog);
    gtk_color_chooser_set_use_alpha(chooser, FALSE);
    std::vector<GdkRGBA> basic = basic_palette();
    gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, COLOURS_PER_LINE,
                                  static_cast<gint>(basic.size()), basic.data());
    std::vector<GdkRGBA> custom_rgba;
    for (int32_t colour : custom) custom_rgba.push_back(helper_rgba_of(colour));
    gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, COLOURS_PER_LINE,
                                  CUSTOM_COLOURS, custom_rgba.data());
    GdkRGBA initial = helper_rgba_of(request.initial_colour);
    gtk_color_chooser_set_rgba(chooser, &initial);
    // Return takes the colour shown: the focus starts on the dialog's Select button.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_show(dialog);
    if (GtkWidget* select =
            gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK)) {
        gtk_widget_grab_focus(select);
    }

    if (helper_dialog_run(GTK_DIALOG(dialog)) != GTK_RESPONSE_OK) return HELPER_CANCELLED;
    GdkRGBA chosen;
    gtk_color_chooser_get_rgba(chooser, &chosen);
    int32_t colour = helper_colour_of(chosen);
    gboolean from_editor = FALSE;
    g_object_get(dialog, "show-editor", &from_editor, nullptr);
    if (from_editor) keep_custom_colour(&custom, colour);

    std::string list;
    for (int32_t value : custom) list += (list.empty() ? "" : ",") + std::to_string(value);
    helper_reply_number("colour", colour);
    helper_reply_text("custom", list);
    return HELPER_CHOSEN;
}
