#include "platform/linux/web_process_dialog.h"
#include "platform/linux/glib_handles.h"
#include <gtk/gtk.h>

namespace cantora::platform::linux_backend {

namespace {

// Positive values stay apart from GTK's own negative response ids.
enum Response { kRetry = 1, kQuit = 2 };

} // namespace

void ask_after_repeated_web_process_end(
    GtkWindow* parent, WebProcessDialogTexts const& texts, std::function<void(bool retry)> answer)
{
    // "%s": the texts are the document's, never a format.
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s", texts.title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", texts.message.c_str());
    // Plain labels: an underscore in a translation is a character, not a mnemonic.
    GtkWidget* quit = gtk_dialog_add_button(GTK_DIALOG(dialog), texts.quit.c_str(), kQuit);
    GtkWidget* retry = gtk_dialog_add_button(GTK_DIALOG(dialog), texts.retry.c_str(), kRetry);
    gtk_button_set_use_underline(GTK_BUTTON(quit), FALSE);
    gtk_button_set_use_underline(GTK_BUTTON(retry), FALSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kRetry);
    gtk_window_set_title(GTK_WINDOW(dialog), "Cantora");
    connect_owned<void(GtkDialog*, int)>(
        dialog, "response", [answer = std::move(answer)](GtkDialog* self, int response) mutable {
            // Destroying the dialog frees this closure: take the answer out first.
            auto reply = std::move(answer);
            gtk_widget_destroy(GTK_WIDGET(self));
            if (reply)
                reply(response == kRetry);
        });
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
}

} // namespace cantora::platform::linux_backend
