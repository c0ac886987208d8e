// The dialog after repeated web-process ends on a real X display: it shows the texts the document sent in
// its interface language, its buttons answer once, and closing it counts as quitting.
#include "linux/driven_app.h"
#include "linux/overlay_gtk_env.h"
#include "platform/linux/web_process_dialog.h"
#include <gtest/gtest.h>
#include <optional>

using namespace cantora;
using namespace cantora::platform;
using testing_env::spin_until;

namespace {

WebProcessDialogTexts const kJapanese { "Cantora のウィンドウがまた動かなくなりました",
    "歌詞を描画するプロセスが短時間に 2 回終了しました。", "再試行", "終了" };

// Goes through every toplevel window of this process and keeps the last visible message dialog, or
// null if there is none. The test waits on both answers: non-null for the dialog to appear, null
// for it to go.
GtkWidget* shown_dialog()
{
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* it = windows; it; it = it->next)
        if (GTK_IS_MESSAGE_DIALOG(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data)))
            found = GTK_WIDGET(it->data);
    // GTK hands over only the list, not references to the windows in it, so the list is freed and
    // the returned widget stays borrowed.
    g_list_free(windows);
    return found;
}

std::string property(GtkWidget* widget, char const* name)
{
    gchar* value = nullptr;
    // For a string property g_object_get returns a fresh copy that the caller must free; a null
    // value becomes an empty string.
    g_object_get(widget, name, &value, nullptr);
    std::string out = value ? value : "";
    g_free(value);
    return out;
}

std::vector<std::string> button_labels(GtkWidget* dialog)
{
    std::vector<std::string> out;
    GtkWidget* area = gtk_dialog_get_action_area(GTK_DIALOG(dialog));
    GList* children = gtk_container_get_children(GTK_CONTAINER(area));
    for (GList* it = children; it; it = it->next)
        if (GTK_IS_BUTTON(it->data))
            out.push_back(gtk_button_get_label(GTK_BUTTON(it->data)));
    g_list_free(children);
    return out;
}

// Draws the dialog as GTK would on the screen, into a PNG to look at.
void save_drawing(GtkWidget* widget, std::string const& path)
{
    // The allocated size is meaningful only once the widget has been laid out, so call this after
    // the dialog is mapped.
    int width = gtk_widget_get_allocated_width(widget);
    int height = gtk_widget_get_allocated_height(widget);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
    cairo_surface_destroy(surface);
}

} // namespace

TEST(WebProcessDialog, ShowsTheDocumentsTextsAndAnswersOnce)
{
    if (!testing_env::gtk_ready())
        GTEST_SKIP() << "needs a display (scripts/headless)";
    struct Case {
        std::string name;
        int response;
        std::optional<bool> retry;
    };
    std::vector<Case> const cases = {
        { "try again", 1, true },
        { "quit", 2, false },
        { "closed", GTK_RESPONSE_DELETE_EVENT, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback holds this vector by reference, so it has to outlive the dialog of its
        // round.
        std::vector<bool> answers;
        linux_backend::ask_after_repeated_web_process_end(
            nullptr, kJapanese, [&answers](bool retry) { answers.push_back(retry); });
        GtkWidget* dialog = nullptr;
        // The predicate also stores the widget it found, and dialog is used by the checks below.
        ASSERT_TRUE(spin_until([&] { return (dialog = shown_dialog()) && gtk_widget_get_mapped(dialog); }));
        EXPECT_EQ(property(dialog, "text"), kJapanese.title);
        EXPECT_EQ(property(dialog, "secondary-text"), kJapanese.message);
        // The labels come in the action area's child order, so this pins quit before retry as well
        // as the wording.
        EXPECT_EQ(button_labels(dialog), (std::vector<std::string> { "終了", "再試行" }));
        if (c.name == "try again")
            save_drawing(dialog, app_tests::artifacts_dir() + "/web-process-dialog-ja.png");
        gtk_dialog_response(GTK_DIALOG(dialog), c.response);
        // No event loop runs between the response and this check, so the answer must arrive inside
        // gtk_dialog_response; a second answer would make the vector longer and fail.
        EXPECT_EQ(answers, std::vector<bool> { *c.retry });
        // The dialog must be gone before the next case starts, or shown_dialog() could pick up the
        // old one.
        EXPECT_TRUE(spin_until([] { return shown_dialog() == nullptr; }));
    }
}
