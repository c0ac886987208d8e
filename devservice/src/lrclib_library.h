#pragma once
// The stand-in library's records: the fixtures it started with and the ones
// published since, newest first, so a song shared after start is what /get
// answers for it. Thread-safe.
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

namespace devservice {

class LrclibLibrary {
public:
    explicit LrclibLibrary(std::vector<nlohmann::json> fixtures);

    // A copy: handlers read it while others publish.
    std::vector<nlohmann::json> records() const;
    // Stores a record under the next free id and answers that id.
    int64_t publish(nlohmann::json record);

private:
    mutable std::mutex m_mutex;
    std::vector<nlohmann::json> m_fixtures;
    std::vector<nlohmann::json> m_published; // oldest first
    int64_t m_next_id = 1;
};

} // namespace devservice
