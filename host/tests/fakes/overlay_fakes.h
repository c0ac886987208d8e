/*
 * Each fake stands in for one host interface: tests set its public fields to choose answers or
 * failures, call the code under test, then read what was stored. The window keeps an ordered log
 * of commands next to the latest values, while the registry and the monitor list merely look up
 * what the test put in. The tray and the shortcuts also keep the handlers they were given, so a
 * test can play the user and drive the code from the other side. OverlayHost joins most of them in
 * one context through pointers to its own members.
 */
#pragma once
// Fakes for the overlay, tray, shortcut and credential tests: windows, monitors, events, tray, shortcuts
// and a secret store that keep what they were asked in memory. Test thread.
#include "base/host_context.h"
#include "platform/credential_store.h"
#include "platform/global_shortcut.h"
#include "platform/tray.h"
#include "platform/web_window.h"
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cantora::fakes {

// Commands succeed without exception; failures can be chosen for the visibility query, the outer
// geometry and the save chooser.
class FakeWindow final : public platform::WebWindow {
public:
    explicit FakeWindow(std::string label)
        : m_label(std::move(label))
    {
    }

    std::string const& label() const override { return m_label; }
    std::expected<bool, std::string> is_visible() override
    {
        // Makes the third outcome testable: neither visible nor hidden, but unknown.
        if (fail_visibility_query)
            return std::unexpected("query failed");
        return visible;
    }
    std::expected<void, std::string> show() override
    {
        log.push_back("show");
        visible = true;
        return {};
    }
    std::expected<void, std::string> hide() override
    {
        log.push_back("hide");
        visible = false;
        return {};
    }
    std::expected<void, std::string> minimize() override
    {
        // Leaves `visible` as it was: minimizing does not count as hiding.
        log.push_back("minimize");
        return {};
    }
    std::expected<void, std::string> show_minimized() override
    {
        log.push_back("show_minimized");
        // A window shown minimized counts as visible, just as after show().
        visible = true;
        return {};
    }
    std::expected<void, std::string> unminimize() override
    {
        log.push_back("unminimize");
        return {};
    }
    std::expected<void, std::string> set_focus() override
    {
        log.push_back("focus");
        return {};
    }
    void set_file_chooser_texts(platform::FileChooserTexts const& texts) override { chooser_texts = texts; }
    platform::FileChooserTexts chooser_texts;
    std::expected<void, std::string> set_title(std::string const& text) override
    {
        title = text;
        return {};
    }
    std::expected<void, std::string> set_ignore_cursor_events(bool ignore) override
    {
        // The two directions get different entries, so the log shows the order of switches and
        // `ignores_cursor` the last one.
        log.push_back(ignore ? "ignore-cursor" : "take-cursor");
        ignores_cursor = ignore;
        return {};
    }
    std::expected<platform::PhysicalPoint, std::string> outer_position() override
    {
        // The switch covers outer_position() and outer_size() alone; inner_size() and
        // scale_factor() still answer.
        if (fail_geometry_reads)
            return std::unexpected("no position");
        return position;
    }
    std::expected<platform::PhysicalSize, std::string> outer_size() override
    {
        if (fail_geometry_reads)
            return std::unexpected("no size");
        return size;
    }
    std::expected<platform::PhysicalSize, std::string> inner_size() override { return size; }
    std::expected<double, std::string> scale_factor() override { return 1.0; }
    std::expected<void, std::string> set_position(platform::LogicalPoint p) override
    {
        log.push_back("set-position");
        // Kept apart from `position`: outer_position() goes on giving what the test set, as if the
        // window had not moved. A test that needs the move to show must set `position` itself.
        logical_position = p;
        return {};
    }
    std::expected<void, std::string> set_size(platform::LogicalSize s) override
    {
        log.push_back("set-size");
        // `size` stays as it was, so after a request for 600 by 100 the size reads still give 900
        // by 170 by default.
        logical_size = s;
        return {};
    }
    std::expected<void, std::string> start_dragging() override
    {
        log.push_back("drag");
        return {};
    }
    void reload() override { ++reloads; }
    void dispatch_event(std::string const& name, Json const& payload) override
    {
        dispatched.emplace_back(name, payload);
    }
    void choose_save_file(platform::SaveFileRequest const& request, platform::SaveFileChosen chosen) override
    {
        save_requests.push_back(request);
        // The answer comes before this call returns, so the caller's state must be ready for it
        // when it asks.
        chosen(save_answer);
    }

    // Filled before the callback runs, so the callback can already look at its own request.
    std::vector<platform::SaveFileRequest> save_requests;
    // What the user does in the save chooser: a path, nothing (cancel) or a chooser that cannot open.
    std::expected<std::optional<std::string>, std::string> save_answer { std::nullopt };

    std::vector<std::pair<std::string, Json>> dispatched;
    int reloads { 0 };

    bool visible { false };
    bool ignores_cursor { false };
    bool fail_geometry_reads { false };
    bool fail_visibility_query { false };
    std::string title;
    platform::PhysicalPoint position;
    platform::PhysicalSize size { 900, 170 };
    std::optional<platform::LogicalPoint> logical_position;
    std::optional<platform::LogicalSize> logical_size;
    // Commands in call order. Titles, chooser texts, reloads, dispatched events and save requests
    // leave no entry here; they have their own fields.
    std::vector<std::string> log;

private:
    std::string m_label;
};

// Finds windows by label among those the test listed.
class FakeWindows final : public WindowRegistry {
public:
    platform::WebWindow* find(std::string const& label) override
    {
        // The first match wins when two windows share a label.
        for (auto* window : windows)
            if (window->label() == label)
                return window;
        return nullptr;
    }
    // Not owned: the test keeps each window alive for as long as it is listed.
    std::vector<platform::WebWindow*> windows;
};

class FakeMonitors final : public platform::Monitors {
public:
    std::expected<std::vector<platform::Monitor>, std::string> all() override
    {
        if (fail)
            return std::unexpected("no monitor list");
        return monitors;
    }
    std::expected<platform::Monitor, std::string> primary() override
    {
        // An empty list is an error here, while all() answers it as a success with no monitors.
        if (fail || monitors.empty())
            return std::unexpected("no primary monitor");
        return monitors.front();
    }
    std::vector<platform::Monitor> monitors; // the first one is the primary
    bool fail { false };
};

// One call to the event sink, with its receiver.
struct EmittedEvent {
    std::string target; // "*" for every window
    std::string name;
    Json payload;
};

// Both kinds of emit go into one list, so their order relative to each other can be checked.
class RecordingEvents final : public EventSink {
public:
    void emit_all(std::string const& name, Json const& payload) override { events.push_back({ "*", name, payload }); }
    void emit_to(std::string const& label, std::string const& name, Json const& payload) override
    {
        events.push_back({ label, name, payload });
    }
    std::vector<EmittedEvent> events;
};

class FakeTray final : public platform::Tray {
public:
    std::expected<void, std::string> create(std::string const& id, std::string const& tooltip_text,
        std::vector<unsigned char> const& png, std::vector<platform::TrayMenuItem> const& menu,
        MenuHandler handler) override
    {
        // Checked before anything is stored: after a failure the fields keep their earlier
        // contents and no handler is taken.
        if (fail_create)
            return std::unexpected("no notification area");
        icon_id = id;
        tooltip = tooltip_text;
        icon_png = png;
        // A second create() replaces the whole menu, including marks and labels changed since the
        // first.
        items = menu;
        on_item = std::move(handler);
        return {};
    }
    std::expected<void, std::string> set_label(std::string const& id, std::string const& label) override
    {
        // The menu is empty until create() succeeds, so a change made earlier fails like one for
        // an unknown id.
        if (auto* item = find(id)) {
            item->label = label;
            return {};
        }
        return std::unexpected("no item " + id);
    }
    std::expected<void, std::string> set_checked(std::string const& id, bool checked) override
    {
        if (auto* item = find(id)) {
            item->checked = checked;
            return {};
        }
        return std::unexpected("no item " + id);
    }
    // Independent of fail_create: a tray can be created while no host shows it.
    bool has_host() override { return host; }
    bool host { true };
    // A click as the menu delivers it: a check item flips its own mark before the handler runs.
    void click(std::string const& id)
    {
        // With an item checked, a click leaves it unchecked when the handler starts; a handler
        // that then calls set_checked() has the last word. Items that are not checkable keep their
        // mark.
        if (auto* item = find(id); item && item->checkable)
            item->checked = !item->checked;
        // Runs for an unknown id too, so a test can see how the handler treats one. create() is
        // what sets the handler, so it has to come first.
        on_item(id);
    }
    // Points into `items`, so the result is good until the menu is replaced. Null when no id
    // matches.
    platform::TrayMenuItem* find(std::string const& id)
    {
        for (auto& item : items)
            if (item.id == id)
                return &item;
        return nullptr;
    }

    bool fail_create { false };
    std::string icon_id;
    std::string tooltip;
    std::vector<unsigned char> icon_png;
    std::vector<platform::TrayMenuItem> items;
    MenuHandler on_item;
};

class FakeShortcuts final : public platform::GlobalShortcut {
public:
    std::expected<void, std::string> register_shortcut(platform::Shortcut const& shortcut, Handler handler) override
    {
        // A refused shortcut leaves no trace in either list.
        if (fail_with)
            return std::unexpected(*fail_with);
        registered.push_back(shortcut);
        // Pushed together with the shortcut, so the same index in both lists belongs to one
        // registration.
        handlers.push_back(std::move(handler));
        return {};
    }
    void fire(platform::Shortcut const& shortcut, platform::ShortcutState state)
    {
        // Calls each handler whatever shortcut it was registered for, so a handler has to compare
        // the one it gets. A handler must not register another meanwhile, since growing the list
        // would invalidate this loop.
        for (auto& handler : handlers)
            handler(shortcut, state);
    }
    std::optional<std::string> fail_with;
    std::vector<platform::Shortcut> registered;
    std::vector<Handler> handlers;
};

// Secrets in a map keyed by service and account together; the same account under two services is
// two entries.
class FakeCredentialStore final : public platform::CredentialStore {
public:
    using Key = std::pair<std::string, std::string>;
    std::expected<std::optional<std::string>, std::string> load(
        std::string const& service, std::string const& account) override
    {
        if (fail_with)
            return std::unexpected(*fail_with);
        auto it = entries.find({ service, account });
        // A missing entry is a success holding nothing, distinct from a store that fails and from
        // a stored empty secret.
        if (it == entries.end())
            return std::optional<std::string> {};
        return std::optional<std::string> { it->second };
    }
    std::expected<void, std::string> save(
        std::string const& service, std::string const& account, std::string const& secret) override
    {
        if (fail_with)
            return std::unexpected(*fail_with);
        // Saving again under the same key replaces the secret.
        entries[{ service, account }] = secret;
        return {};
    }
    std::expected<void, std::string> clear(std::string const& service, std::string const& account) override
    {
        if (fail_with)
            return std::unexpected(*fail_with);
        // Clearing an entry that is not there succeeds as well.
        entries.erase({ service, account });
        return {};
    }
    std::optional<std::string> fail_with;
    std::map<Key, std::string> entries;
};

// A host context wired to the fakes above, with one overlay window.
struct OverlayHost {
    FakeWindow overlay { "overlay" };
    FakeWindows windows;
    FakeMonitors monitors;
    RecordingEvents events;
    FakeTray tray;
    // Holds pointers to the members above, so a copied or moved OverlayHost would still point at
    // the fakes of the first one.
    HostContext context;

    OverlayHost()
    {
        windows.windows.push_back(&overlay);
        monitors.monitors.push_back({ "primary", { 0, 0 }, { 1920, 1080 }, 1.0 });
        // These four fields are all that is wired; code that also needs a config or an executor
        // gets them from the test.
        context.windows = &windows;
        context.monitors = &monitors;
        context.events = &events;
        context.tray = &tray;
    }
};

} // namespace cantora::fakes
