/*
 * Decodes the interface texts sent by the document and spreads them over the tray menu, the
 * overlay title and the windows' file choosers. Decoding builds a complete Labels value or returns
 * an error, so applying starts only from a full set. Applying then skips whichever targets do not
 * exist yet. The lock text is a template that is filled in with the shortcut at that point.
 */
#include "overlay/labels.h"
#include "commands/args.h"
#include "overlay/lock_shortcut.h"

namespace cantora::overlay {

std::string lock_label(std::string const& lock_template, std::string const& keys)
{
    static constexpr std::string_view placeholder = "{keys}";
    if (lock_template.find(placeholder) == std::string::npos)
        return lock_template + " (" + keys + ")";
    std::string out;
    std::size_t from = 0;
    // Copies the text between placeholders and continues behind each one. With "Lock {keys}!" the
    // match is at 5, "Lock " is copied, from becomes 11, and the tail "!" is added after the loop.
    // Only the template is searched, so inserted keys are not expanded again.
    for (auto at = lock_template.find(placeholder); at != std::string::npos;
         at = lock_template.find(placeholder, from)) {
        out.append(lock_template, from, at - from);
        out += keys;
        from = at + placeholder.size();
    }
    out.append(lock_template, from);
    return out;
}

std::expected<Labels, std::string> decode_labels(std::string_view command, Json const& args)
{
    auto object = commands::Args(command, args).object("labels");
    if (!object)
        return std::unexpected(object.error());
    // The outer expected carries a rejection, the inner optional tells absent from present. Null
    // counts as absent, which is an error only for a required field.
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
        // Being required, the field holds a value whenever the call succeeds, so the double
        // dereference below always finds a string.
        auto value = field(name, true);
        if (!value)
            return std::unexpected(value.error());
        *target = **value;
    }
    auto title = field("overlayTitle", false);
    if (!title)
        return std::unexpected(title.error());
    // Stays empty when the title is absent or null, which later leaves the window's present title
    // alone.
    labels.overlay_title = *title;
    // Optional, as a whole: {title, lyricsFiles, allFiles}.
    if (auto chooser = object->find("fileChooser"); chooser != object->end() && !chooser->is_null()) {
        // Once the chooser object is given, all three of its texts must decode; the inner error is
        // prefixed to show where it arose.
        auto texts = commands::Args(command, *chooser);
        platform::FileChooserTexts out;
        for (auto [name, target] : { std::pair { "title", &out.title }, { "lyricsFiles", &out.lyrics_files },
                 { "allFiles", &out.all_files } }) {
            auto value = texts.string(name);
            if (!value)
                return std::unexpected(commands::invalid_args(command, "labels", "fileChooser: " + value.error()));
            *target = *value;
        }
        labels.file_chooser = std::move(out);
    }
    return labels;
}

void apply_labels(OverlayControl& control, WindowRegistry* windows, Labels const& labels)
{
    if (labels.file_chooser && windows) {
        for (char const* label : { "main", "overlay" })
            if (auto* window = windows->find(label))
                window->set_file_chooser_texts(*labels.file_chooser);
    }
    // Null until the tray is registered, so labels arriving earlier do not reach the menu.
    if (auto* items = control.tray_items()) {
        items->set_text(item_show, labels.show);
        items->set_text(item_overlay, labels.overlay);
        items->set_text(item_lock, lock_label(labels.lock, lock_shortcut().text()));
        items->set_text(item_quit, labels.quit);
    }
    if (labels.overlay_title) {
        if (auto* overlay = control.window())
            (void)overlay->set_title(*labels.overlay_title);
    }
}

} // namespace cantora::overlay
