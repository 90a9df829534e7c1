// The font dialog of the helper: GTK's font chooser, with a colour button for text effects.
#include "tools/dialogs/helper.h"

namespace {

// The face name as the runtime's strings hold it (Windows-1252), '?' where it has no letter.
std::string runtime_text(const char* utf8) {
    // A character with no Windows-1252 letter becomes '?' and the conversion carries on. Null
    // comes back only when it fails as a whole, as on malformed UTF-8; the text is then passed on
    // as it is, and g_free takes the null.
    gchar* converted =
        g_convert_with_fallback(utf8, -1, "WINDOWS-1252", "UTF-8", "?", nullptr, nullptr, nullptr);
    std::string result = converted ? converted : utf8;
    g_free(converted);
    return result;
}

GtkWidget* add_colour_button(GtkWidget* dialog) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GdkRGBA black = helper_rgba_of(0);
    GtkWidget* button = gtk_color_button_new_with_rgba(&black);
    gtk_box_pack_start(GTK_BOX(row), gtk_label_new_with_mnemonic("Co_lour:"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), button, FALSE, FALSE, 0);
    gtk_container_set_border_width(GTK_CONTAINER(row), 6);
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_box_pack_end(GTK_BOX(content), row, FALSE, FALSE, 0);
    // The row must be shown here with its children: gtk_dialog_run shows the dialog itself, not
    // widgets packed into it later.
    gtk_widget_show_all(row);
    return button;
}

} // namespace

int helper_run_font(const HelperRequest& request) {
    GtkWidget* dialog = gtk_font_chooser_dialog_new("Font", nullptr);
    GtkFontChooser* chooser = GTK_FONT_CHOOSER(dialog);
    // With neither a face nor a size the chooser keeps GTK's own default font; with just one, the
    // description leaves the other unset.
    if (request.face || request.size_tenths > 0) {
        PangoFontDescription* preset = pango_font_description_new();
        if (request.face) {
            pango_font_description_set_family(preset, helper_display_text(request.face).c_str());
        }
        if (request.size_tenths > 0) {
            // Tenths of a point to Pango units, multiplying first so the tenths survive: 125 *
            // 1024 / 10 = 12800, which is 12.5 points.
            pango_font_description_set_size(preset, request.size_tenths * PANGO_SCALE / 10);
        }
        gtk_font_chooser_set_font_desc(chooser, preset);
        pango_font_description_free(preset);
    }
    GtkWidget* colour_button = request.effects ? add_colour_button(dialog) : nullptr;
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    // Closing the window counts as cancelling too. No record has been printed by then, so a
    // cancelled dialog leaves the output empty.
    if (helper_dialog_run(GTK_DIALOG(dialog)) != GTK_RESPONSE_OK) return HELPER_CANCELLED;
    PangoFontDescription* chosen = gtk_font_chooser_get_font_desc(chooser);
    if (!chosen || !pango_font_description_get_family(chosen)) return HELPER_CANCELLED;
    int64_t size = pango_font_description_get_size(chosen);
    helper_reply_text("face", runtime_text(pango_font_description_get_family(chosen)));
    // Back to tenths, with half a unit added to round to nearest: (12800 * 10 + 512) / 1024 = 125.
    // The 64-bit size keeps the product from overflowing.
    helper_reply_number("size", (size * 10 + PANGO_SCALE / 2) / PANGO_SCALE);
    helper_reply_number("weight", pango_font_description_get_weight(chosen));
    helper_reply_number("italic", pango_font_description_get_style(chosen) != PANGO_STYLE_NORMAL);
    // The colour record appears only when the request had --effects, so a reader of the reply
    // can't count on it.
    if (colour_button) {
        GdkRGBA colour;
        gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(colour_button), &colour);
        helper_reply_number("colour", helper_colour_of(colour));
    }
    pango_font_description_free(chosen);
    return HELPER_CHOSEN;
}
