/*
 * Replaces platform services with objects that do no real work: they write each request into
 * public fields and, apart from a window that was not prepared, report success. A test sets up
 * windows or names beforehand, lets the Application run, and then reads the fields. The web engine
 * also keeps the listener and the callbacks it is given, so a test can play the engine's or the
 * user's part.
 */
#pragma once
// Fakes for the platform services an Application needs beyond the overlay fakes: a web engine, an opener,
// a scheme registrar and the computer's names. Test thread.
#include "platform/device_identity.h"
#include "platform/installer.h"
#include "platform/opener.h"
#include "platform/web_engine.h"
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cantora::fakes {

// Hands out the windows a test prepared, by label; a label it has none for fails.
class FakeWebEngine final : public platform::WebEngine {
public:
    template <typename Window> Window& prepare(std::string const& label)
    {
        // The reference is taken before the pointer moves into the map and stays valid, since the
        // window itself does not move. Preparing a label again before it is created destroys the
        // earlier window.
        auto window = std::make_unique<Window>(label);
        auto& out = *window;
        m_ready[label] = std::move(window);
        return out;
    }

    std::expected<std::unique_ptr<platform::WebWindow>, std::string> create_window(
        WindowConfig const& config, platform::WebWindowEvents& events) override
    {
        // Noted before the lookup, so a creation that fails is listed too.
        created.push_back(config.label);
        // Borrowed, not owned: a test may call it only while the Application behind it lives.
        listener = &events;
        auto it = m_ready.find(config.label);
        if (it == m_ready.end())
            return std::unexpected("no window " + config.label);
        auto window = std::move(it->second);
        // A prepared window is handed out once; asking for the same label again fails.
        m_ready.erase(it);
        return window;
    }
    void ask_after_repeated_web_process_end(
        platform::WebWindow* parent, std::function<void(bool retry)> answer) override
    {
        asked_over.push_back(parent ? parent->label() : "");
        // Kept and not called, so the question stays open until a test answers it.
        answers.push_back(std::move(answer));
    }
    void set_web_process_dialog_texts(platform::WebProcessDialogTexts const& texts) override { dialog_texts = texts; }
    void save_local_storage(std::vector<platform::WebWindow*> const& windows, std::chrono::milliseconds limit) override
    {
        // Recorded before on_save runs, so an exit requested from inside the save already finds it
        // counted.
        saves.push_back(limit);
        for (auto* window : windows)
            saved_windows.push_back(window->label());
        if (on_save)
            on_save();
    }

    std::vector<std::string> created;
    platform::WebWindowEvents* listener { nullptr };
    std::vector<std::string> asked_over;
    std::vector<std::function<void(bool)>> answers;
    platform::WebProcessDialogTexts dialog_texts;
    std::vector<std::chrono::milliseconds> saves;
    std::vector<std::string> saved_windows;
    // Runs inside a save, as the events a real engine's loop turns would.
    std::function<void()> on_save;

private:
    std::map<std::string, std::unique_ptr<platform::WebWindow>> m_ready;
};

class FakeOpener final : public platform::Opener {
public:
    std::expected<void, std::string> open_url(std::string const& url) override
    {
        opened.push_back(url);
        return {};
    }
    std::expected<void, std::string> reveal_item(std::string const& path) override
    {
        revealed.push_back(path);
        return {};
    }
    std::vector<std::string> opened;
    std::vector<std::string> revealed;
};

class FakeSchemeRegistrar final : public platform::SchemeRegistrar {
public:
    std::expected<void, std::string> register_schemes(std::vector<std::string> const& schemes) override
    {
        registered.push_back(schemes);
        return {};
    }
    std::vector<std::vector<std::string>> registered;
};

class FakeDeviceIdentity final : public platform::DeviceIdentity {
public:
    // Both names are empty until a test sets them.
    std::optional<std::string> computer_name() override { return computer; }
    std::optional<std::string> host_name() override { return host; }
    std::optional<std::string> computer;
    std::optional<std::string> host;
};

// An installer of release archives that records what it was asked.
class FakeInstaller final : public platform::Installer {
public:
    std::string kind() const override { return "archive"; }
    std::expected<void, std::string> install(std::string_view, std::string_view version) override
    {
        // Only the version is kept; the first argument is ignored.
        installed.emplace_back(version);
        return {};
    }
    void remove_leftovers() override { ++leftover_removals; }
    std::vector<std::string> installed;
    int leftover_removals { 0 };
};

} // namespace cantora::fakes
