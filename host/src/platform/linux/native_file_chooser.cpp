/*
 * Shows GTK's native dialogs for opening files on behalf of a WebKit page and for choosing where
 * to save one. The run functions return as soon as the dialog is shown; the answer comes later in
 * a response handler. Until then a heap object holds the dialog and whoever waits for the answer,
 * and the handler takes ownership of it and frees it. Both dialogs start in, and update, one
 * remembered folder kept in a small file.
 */
#include "platform/linux/native_file_chooser.h"
#include "platform/linux/glib_handles.h"
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace cantora::platform::linux_backend {

namespace {

// Reads the remembered folder; empty when there is none or it is gone.
std::string remembered_folder()
{
    gchar* text = nullptr;
    if (!g_file_get_contents(last_folder_file().c_str(), &text, nullptr, nullptr))
        return {};
    // Takes over the buffer GLib allocated, so the early return below frees it as well.
    OwnedString owned(text);
    std::string folder = owned.str();
    // remember_folder ends the line with a newline, which is not part of the path.
    while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r'))
        folder.pop_back();
    // The folder may have been deleted or unmounted since it was written, so it is checked at each
    // use.
    if (!g_path_is_absolute(folder.c_str()) || !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
        return {};
    return folder;
}

// Stores the folder of a chosen file: /home/me/songs/a.lrc is kept as /home/me/songs and a
// newline. A failed write is ignored too, and the next dialog then starts from whatever was stored
// before.
void remember_folder(std::string const& file)
{
    OwnedString folder(g_path_get_dirname(file.c_str()));
    std::string path = last_folder_file();
    OwnedString parent(g_path_get_dirname(path.c_str()));
    if (g_mkdir_with_parents(parent.get(), 0700) != 0)
        return; // a folder not remembered is no failure of the choice
    std::string text = folder.str() + "\n";
    g_file_set_contents(path.c_str(), text.c_str(), gssize(text.size()), nullptr);
}

// What the dialog's response needs: the request (kept alive until answered) and the dialog itself.
struct OpenChooser {
    ObjectPtr<WebKitFileChooserRequest> request;
    // GTK does not keep a native dialog alive by itself; without this reference it would vanish
    // before the user answers.
    ObjectPtr<GtkFileChooserNative> dialog;
};

// Answers the WebKit request once on each path, by cancelling it or by handing over the files. The
// unique_ptr frees the state on each return, and the handler is disconnected first so that no
// later response can reach freed data.
void on_response(GtkNativeDialog* dialog, gint response, gpointer data)
{
    std::unique_ptr<OpenChooser> open(static_cast<OpenChooser*>(data));
    g_signal_handlers_disconnect_by_data(dialog, data);
    if (response != GTK_RESPONSE_ACCEPT) {
        webkit_file_chooser_request_cancel(open->request.get());
        return;
    }
    GSList* chosen = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    std::vector<std::string> files;
    for (GSList* item = chosen; item; item = item->next)
        files.emplace_back(static_cast<char const*>(item->data));
    // The list and its strings belong to the caller, and `files` has its own copies by now.
    g_slist_free_full(chosen, g_free);
    if (files.empty()) {
        webkit_file_chooser_request_cancel(open->request.get());
        return;
    }
    remember_folder(files.front());
    // WebKit expects a null-terminated array. The pointers borrow from `files`, which must stay
    // unchanged until the call below.
    std::vector<char const*> list;
    for (auto const& file : files)
        list.push_back(file.c_str());
    list.push_back(nullptr);
    webkit_file_chooser_request_select_files(open->request.get(), list.data());
}

struct SaveChooser {
    ObjectPtr<GtkFileChooserNative> dialog;
    SaveFileChosen chosen;
};

// Calls `chosen` once on each path, with nothing when the user cancels or the choice has no local
// file name. `open` lives until the handler returns, so the callback is still valid while it runs.
void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data)
{
    std::unique_ptr<SaveChooser> open(static_cast<SaveChooser*>(data));
    g_signal_handlers_disconnect_by_data(dialog, data);
    if (response != GTK_RESPONSE_ACCEPT)
        return open->chosen(std::nullopt);
    gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (!file)
        return open->chosen(std::nullopt);
    OwnedString path(file);
    remember_folder(path.str());
    open->chosen(path.str());
}

} // namespace

void run_native_save_chooser(GtkWindow* parent, SaveFileRequest const& request, SaveFileChosen chosen)
{
    auto* open = new SaveChooser { ObjectPtr<GtkFileChooserNative>(gtk_file_chooser_native_new(
                                       request.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr)),
        std::move(chosen) };
    auto* chooser = GTK_FILE_CHOOSER(open->dialog.get());
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    std::string folder = request.folder;
    // The requested folder wins if it is absolute and exists, then the remembered one; with
    // neither, GTK picks the starting place.
    if (folder.empty() || !g_path_is_absolute(folder.c_str()) || !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
        folder = remembered_folder();
    if (!folder.empty())
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    gtk_file_chooser_set_current_name(chooser, request.name.c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(open->dialog.get()), TRUE);
    // From here the signal's data pointer is the only hold on `open`, and on_save_response frees
    // it.
    g_signal_connect(open->dialog.get(), "response", G_CALLBACK(on_save_response), open);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(open->dialog.get()));
}

FileChooserTexts default_file_chooser_texts()
{
    return { "Import lyrics", "Lyrics files (*.lrc)", "All files" };
}

std::vector<ChooserFilter> chooser_filters(FileChooserTexts const& texts)
{
    // Patterns are case-sensitive in GTK 3 and the portal: both spellings.
    return { { texts.lyrics_files, { "*.lrc", "*.LRC" } }, { texts.all_files, { "*" } } };
}

// Follows XDG_STATE_HOME, so it is usually ~/.local/state/cantora/last-folder. The cantora
// directory may not exist yet; remember_folder creates it.
std::string last_folder_file()
{
    return std::string(g_get_user_state_dir()) + "/cantora/last-folder";
}

void run_native_file_chooser(GtkWindow* parent, WebKitFileChooserRequest* request, FileChooserTexts const& texts)
{
    // Takes its own reference to the request, since the answer comes long after this function has
    // returned. The texts are only needed until then.
    auto* open = new OpenChooser { ref_object(request),
        ObjectPtr<GtkFileChooserNative>(
            gtk_file_chooser_native_new(texts.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr)) };
    auto* chooser = GTK_FILE_CHOOSER(open->dialog.get());
    // The page decides whether several files may be chosen; on_response handles one or many alike.
    gtk_file_chooser_set_select_multiple(chooser, webkit_file_chooser_request_get_select_multiple(request));
    gtk_file_chooser_set_local_only(chooser, TRUE);
    for (auto const& entry : chooser_filters(texts)) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, entry.name.c_str());
        for (auto const& pattern : entry.patterns)
            gtk_file_filter_add_pattern(filter, pattern.c_str());
        gtk_file_chooser_add_filter(chooser, filter); // takes the floating reference
    }
    if (auto folder = remembered_folder(); !folder.empty())
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(open->dialog.get()), TRUE);
    g_signal_connect(open->dialog.get(), "response", G_CALLBACK(on_response), open);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(open->dialog.get()));
}

} // namespace cantora::platform::linux_backend
