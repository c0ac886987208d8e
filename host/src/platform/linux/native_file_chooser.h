#pragma once
// Answers a web view's request for a file with the system's own chooser (GTK's native dialog, which goes
// through the desktop portal where one runs) instead of WebKit's default one: the document's title, the
// lyrics filter first and "all files", and the folder of the last choice. Event-loop thread.
#include "platform/web_window.h"
#include <string>
#include <vector>

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitFileChooserRequest WebKitFileChooserRequest;

namespace cantora::platform::linux_backend {

struct ChooserFilter {
    std::string name;
    std::vector<std::string> patterns;
};

// The texts before the document sent its own.
FileChooserTexts default_file_chooser_texts();

// The filters in the order offered: lyrics files, then all files. Pure.
std::vector<ChooserFilter> chooser_filters(FileChooserTexts const& texts);

// Where the folder of the last choice is kept: $XDG_STATE_HOME/cantora/last-folder.
std::string last_folder_file();

// The chooser in save mode, modal on `parent`: the name offered, the request's folder (else the folder of the
// last choice) first, a confirmation before replacing a file. The chosen folder is remembered.
void run_native_save_chooser(GtkWindow* parent, SaveFileRequest const& request, SaveFileChosen chosen);

// Shows the chooser for `request`, modal on `parent`, and answers the request when it closes.
void run_native_file_chooser(GtkWindow* parent, WebKitFileChooserRequest* request, FileChooserTexts const& texts);

} // namespace cantora::platform::linux_backend
