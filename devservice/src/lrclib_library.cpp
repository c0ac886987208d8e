/*
 * Holds fixture and published records in two lists with one id counter, under a mutex.
 */
#include "lrclib_library.h"

#include <algorithm>

namespace devservice {

LrclibLibrary::LrclibLibrary(std::vector<nlohmann::json> fixtures)
    : m_fixtures(std::move(fixtures))
{
    // Starts above the highest fixture id: with 3 and 17 the first publish gets 18.
    for (const auto& record : m_fixtures)
        if (record.contains("id") && record["id"].is_number_integer())
            m_next_id = std::max(m_next_id, record["id"].get<int64_t>() + 1);
}

std::vector<nlohmann::json> LrclibLibrary::records() const
{
    std::lock_guard lock(m_mutex);
    // Reverse iteration, as m_published grows at its end.
    std::vector<nlohmann::json> all(m_published.rbegin(), m_published.rend());
    all.insert(all.end(), m_fixtures.begin(), m_fixtures.end());
    return all;
}

int64_t LrclibLibrary::publish(nlohmann::json record)
{
    std::lock_guard lock(m_mutex);
    const int64_t id = m_next_id++;
    record["id"] = id;
    m_published.push_back(std::move(record));
    return id;
}

} // namespace devservice
