#pragma once
// The windows by label, in the window table's order, and the delivery of host events into them.
// Registry: event-loop thread; events: any thread (they hop to the event-loop thread).
#include "base/host_context.h"
#include "base/thread_checker.h"
#include <memory>
#include <string>
#include <vector>

namespace cantora {

class WindowSet final : public WindowRegistry, public EventSink {
public:
    explicit WindowSet(Executor& executor)
        : m_executor(executor)
    {
    }

    platform::WebWindow& add(std::unique_ptr<platform::WebWindow> window);
    platform::WebWindow* find(std::string const& label) override;
    void reload_all();
    // Every window, in the table's order.
    std::vector<platform::WebWindow*> all() const;

    void emit_all(std::string const& name, Json const& payload) override;
    void emit_to(std::string const& label, std::string const& name, Json const& payload) override;

private:
    Executor& m_executor;
    std::vector<std::unique_ptr<platform::WebWindow>> m_windows;
    [[no_unique_address]] ThreadChecker m_main_thread;
};

} // namespace cantora
