/*
 * Owns the windows and finds them by label. Registry calls use the list directly, while events are
 * posted to the event loop and read it there, so one thread touches the list and no lock is
 * needed.
 */
#include "app/window_set.h"
#include "platform/web_window.h"

namespace cantora {

platform::WebWindow& WindowSet::add(std::unique_ptr<platform::WebWindow> window)
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    m_windows.push_back(std::move(window));
    // The window itself lives on the heap, so this reference stays valid when the vector grows.
    return *m_windows.back();
}

platform::WebWindow* WindowSet::find(std::string const& label)
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    for (auto const& window : m_windows)
        if (window->label() == label)
            return window.get();
    return nullptr;
}

void WindowSet::reload_all()
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    for (auto const& window : m_windows)
        window->reload();
}

std::vector<platform::WebWindow*> WindowSet::all() const
{
    CANTORA_ASSERT_ON_MAIN(m_main_thread);
    std::vector<platform::WebWindow*> out;
    for (auto const& window : m_windows)
        out.push_back(window.get());
    return out;
}

void WindowSet::emit_all(std::string const& name, Json const& payload)
{
    // Name and payload are copied into the task because the caller's may be gone when it runs;
    // this object must outlive the task.
    m_executor.post_to_main([this, name, payload] {
        CANTORA_ASSERT_ON_MAIN(m_main_thread);
        for (auto const& window : m_windows)
            window->dispatch_event(name, payload);
    });
}

void WindowSet::emit_to(std::string const& label, std::string const& name, Json const& payload)
{
    // The label is looked up when the task runs; if no window has it then, the event is dropped.
    m_executor.post_to_main([this, label, name, payload] {
        if (auto* window = find(label))
            window->dispatch_event(name, payload);
    });
}

} // namespace cantora
