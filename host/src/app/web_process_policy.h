#pragma once
// What to do when the web process of the windows ends: reload the documents, unless it ended again soon
// after the last reload (then a crash loop is likely and the user is asked instead). Both views share
// the process, so their two reports of one end count once. Event-loop thread.
#include <chrono>
#include <optional>

namespace cantora {

enum class WebProcessAction {
    Reload,      // bring both documents back
    AlreadyDone, // another view's report of the same end
    Ask,         // it ended again within the repeat window: show the error dialog
};

class WebProcessPolicy {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kSameEnd = std::chrono::seconds(2);
    static constexpr auto kRepeatWindow = std::chrono::seconds(30);

    WebProcessAction on_terminated(Clock::time_point now);
    // The user chose to try again from the dialog.
    void on_retry(Clock::time_point now)
    {
        m_last_reload = now;
        m_asking = false;
    }

private:
    std::optional<Clock::time_point> m_last_reload;
    std::optional<Clock::time_point> m_last_end;
    bool m_asking { false };
};

} // namespace cantora
