// The print dialog of the helper: GTK's print dialog; the reply is the number of copies.
#include "tools/dialogs/helper.h"

#include <gtk/gtkunixprint.h>

int helper_run_printer(const HelperRequest&) {
    GtkWidget* dialog = gtk_print_unix_dialog_new("Print", nullptr);
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_n_copies(settings, 1);
    gtk_print_unix_dialog_set_settings(GTK_PRINT_UNIX_DIALOG(dialog), settings);
    g_object_unref(settings);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    if (helper_dialog_run(GTK_DIALOG(dialog)) != GTK_RESPONSE_OK) return HELPER_CANCELLED;
    GtkPrintSettings* chosen = gtk_print_unix_dialog_get_settings(GTK_PRINT_UNIX_DIALOG(dialog));
    helper_reply_number("copies", gtk_print_settings_get_n_copies(chosen));
    g_object_unref(chosen);
    return HELPER_CHOSEN;
}
