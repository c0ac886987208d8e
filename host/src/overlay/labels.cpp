/*
 * Decodes the interface texts a document sends and hands them to the tray, the windows and the
 * engine. decode_labels builds a complete Labels or returns an error, and apply_labels takes only
 * the finished value, so a rejected call changes no text. The lock text stays a template in Labels
 * until apply_labels fills in the shortcut through lock_label.
 */
#include "overlay/labels.h"
#include "commands/args.h"
#include "overlay/lock_shortcut.h"

namespace cantora::overlay {

// With keys "Ctrl+Alt+L", "Lock ({keys})" becomes "Lock (Ctrl+Alt+L)", and a plain "Lock" gives
// the same text through the fallback below.
std::string lock_label(std::string const& lock_template, std::string const& keys)
{
    static constexpr std::string_view placeholder = "{keys}";
    if (lock_template.find(placeholder) == std::string::npos)
        return lock_template + " (" + keys + ")";
    std::string out;
    std::size_t from = 0;
    for (auto at = lock_template.find(placeholder); at != std::string::npos;
         at = lock_template.find(placeholder, from)) {
        out.append(lock_template, from, at - from);
        out += keys;
        // The search goes on in the template, behind the placeholder just replaced, so a "{keys}"
        // inside the inserted text would not be expanded again and the loop ends.
        from = at + placeholder.size();
    }
    // Adds what follows the last placeholder; when the template ends with it, `from` equals the
    // length and nothing is added.
    out.append(lock_template, from);
    return out;
}

std::expected<Labels, std::string> decode_labels(std::string_view command, Json const& args)
{
    auto object = commands::Args(command, args).object("labels");
    if (!object)
        return std::unexpected(object.error());
    // Three outcomes: an error, an empty optional for an optional field that is absent or null, or
    // the string. Null counts as absent, so a required field set to null is reported as missing.
    auto field = [&](char const* name, bool required) -> std::expected<std::optional<std::string>, std::string> {
        auto it = object->find(name);
        if (it == object->end() || it->is_null()) {
            if (required)
                return std::unexpected(
                    commands::invalid_args(command, "labels", std::string("missing field `") + name + "`"));
            return std::optional<std::string> {};
        }
        if (!it->is_string())
            return std::unexpected(commands::invalid_args(command, "labels",
                std::string("invalid type for field `") + name + "`: " + it->type_name() + ", expected a string"));
        return std::optional<std::string> { it->get<std::string>() };
    };
    Labels labels;
    for (auto [name, target] : { std::pair { "show", &labels.show }, { "overlay", &labels.overlay },
             { "lock", &labels.lock }, { "quit", &labels.quit } }) {
        // Asking with required = true turns an absent value into an error, which is why the double
        // dereference below never meets an empty optional.
        auto value = field(name, true);
        if (!value)
            return std::unexpected(value.error());
        *target = **value;
    }
    auto title = field("overlayTitle", false);
    if (!title)
        return std::unexpected(title.error());
    labels.overlay_title = *title;
    // Optional, each as a whole: fileChooser {title, lyricsFiles, allFiles}, webProcessDialog {title,
    // message, retry, quit}.
    auto texts_of
        = [&](char const* group,
              std::initializer_list<std::pair<char const*, std::string*>> fields) -> std::expected<bool, std::string> {
        // False means the group was not sent, which is no error; true means all of its fields were
        // read.
        auto found = object->find(group);
        if (found == object->end() || found->is_null())
            return false;
        auto texts = commands::Args(command, *found);
        // Targets are written one by one, so a group that fails midway leaves its struct partly
        // filled. That struct is a local of decode_labels, which then returns the error and drops
        // it.
        for (auto [name, target] : fields) {
            auto value = texts.string(name);
            if (!value)
                return std::unexpected(
                    commands::invalid_args(command, "labels", std::string(group) + ": " + value.error()));
            *target = *value;
        }
        return true;
    };
    platform::FileChooserTexts chooser;
    auto has_chooser = texts_of("fileChooser",
        { { "title", &chooser.title }, { "lyricsFiles", &chooser.lyrics_files }, { "allFiles", &chooser.all_files } });
    // Two different tests: the expected itself tells whether decoding failed, and the bool inside
    // it tells whether the group was there. Swapping them would store empty texts for an absent
    // group.
    if (!has_chooser)
        return std::unexpected(has_chooser.error());
    if (*has_chooser)
        labels.file_chooser = std::move(chooser);
    platform::WebProcessDialogTexts dialog;
    auto has_dialog = texts_of("webProcessDialog",
        { { "title", &dialog.title }, { "message", &dialog.message }, { "retry", &dialog.retry },
            { "quit", &dialog.quit } });
    if (!has_dialog)
        return std::unexpected(has_dialog.error());
    if (*has_dialog)
        labels.web_process_dialog = std::move(dialog);
    return labels;
}

// Each target is handled on its own, so a missing tray does not hold back the window texts.
// Nothing is remembered here: a tray or window that appears later does not get its texts from this
// call.
void apply_labels(OverlayControl& control, WindowRegistry* windows, platform::WebEngine* engine, Labels const& labels)
{
    if (labels.web_process_dialog && engine)
        engine->set_web_process_dialog_texts(*labels.web_process_dialog);
    if (labels.file_chooser && windows) {
        // A label without a window is skipped. A new window that opens file choosers has to be
        // added to this list to get the texts.
        for (char const* label : { "main", "overlay" })
            if (auto* window = windows->find(label))
                window->set_file_chooser_texts(*labels.file_chooser);
    }
    if (auto* items = control.tray_items()) {
        items->set_text(item_show, labels.show);
        items->set_text(item_overlay, labels.overlay);
        // The shortcut text comes from lock_shortcut(), so the menu shows the combination that
        // function defines.
        items->set_text(item_lock, lock_label(labels.lock, lock_shortcut().text()));
        items->set_text(item_quit, labels.quit);
    }
    if (labels.overlay_title) {
        if (auto* overlay = control.window())
            (void)overlay->set_title(*labels.overlay_title);
    }
}

} // namespace cantora::overlay
