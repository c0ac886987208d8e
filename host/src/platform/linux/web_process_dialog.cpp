/*
 * Asks the user whether to try again or quit, without blocking: the dialog is shown, the function
 * returns, and the answer arrives later from the event loop through the response handler. That
 * handler destroys the dialog before it calls back, so the callback runs with the dialog already
 * gone.
 */
#include "platform/linux/web_process_dialog.h"
#include "platform/linux/glib_handles.h"
#include <gtk/gtk.h>

namespace cantora::platform::linux_backend {

namespace {

// Positive values stay apart from GTK's own negative response ids.
enum Response { kRetry = 1, kQuit = 2 };

} // namespace

void ask_after_repeated_web_process_end(GtkWindow* parent, std::function<void(bool retry)> answer)
{
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
        GTK_BUTTONS_NONE, "Cantora's windows stopped working again");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
        "The process that draws the lyrics ended twice within a short time. You can try once more, or quit "
        "and start Cantora again later.");
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Quit", kQuit, "_Try Again", kRetry, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kRetry);
    gtk_window_set_title(GTK_WINDOW(dialog), "Cantora");
    connect_owned<void(GtkDialog*, int)>(
        dialog, "response", [answer = std::move(answer)](GtkDialog* self, int response) mutable {
            // Destroying the dialog frees this closure: take the answer out first.
            auto reply = std::move(answer);
            gtk_widget_destroy(GTK_WIDGET(self));
            // Closing the window counts as quitting: only kRetry gives true.
            if (reply)
                reply(response == kRetry);
        });
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
}

} // namespace cantora::platform::linux_backend
