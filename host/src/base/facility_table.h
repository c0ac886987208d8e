#pragma once
// Framework facilities: dotted names ("http.fetch", "window.set_position") that the document may call
// only when its window's permission set grants them. Built before the loop starts; read-only afterwards.
#include "base/json.h"
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cantora {

// A facility's answer: the same type as a command's result, so both travel through one reply path.
using FacilityResult = std::expected<Json, std::string>;

struct CallOrigin {
    std::string label; // the calling window
};

// Delivers the answer of a call exactly once. Any thread: the answer reaches the document on the event loop.
using Respond = std::function<void(FacilityResult)>;
// Runs on the event-loop thread; may answer at once or later from any thread.
using FacilityHandler = std::function<void(CallOrigin const&, Json const& args, Respond respond)>;

class FacilityTable {
public:
    void add(std::string name, FacilityHandler handler);
    // A facility that answers at once on the event-loop thread.
    void add_sync(std::string name, std::function<FacilityResult(CallOrigin const&, Json const&)> handler);
    FacilityHandler const* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, FacilityHandler, std::less<>> m_facilities;
};

} // namespace cantora
