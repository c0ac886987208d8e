/*
 * Reads a song's tags through the platform reader and remembers the files that made it fail. The
 * lock covers the lookup and the bookkeeping but not the reading, so a slow file does not hold up
 * another thread. An error from decode_tag_answer is not remembered.
 */
#include "lyrics/song_tag_reading.h"

namespace cantora::lyrics {

SongTagReading::SongTagReading(platform::SongTagReader& reader)
    : m_reader(reader)
{
}

std::string SongTagReading::problem_of(platform::ReaderFailure failure)
{
    switch (failure) {
    case platform::ReaderFailure::Crashed:
        return "the file made its reader crash";
    case platform::ReaderFailure::TimedOut:
        return "reading the file took longer than " + std::to_string(platform::kTagReadingTimeLimit.count() / 1000)
            + " s";
    case platform::ReaderFailure::OverLimit:
        return "reading the file needed more memory or processor time than allowed";
    case platform::ReaderFailure::NotStarted:
        return "the file's reader could not be started";
    }
    return "the file cannot be read";
}

TagAnswer SongTagReading::read(platform::ReadOnlyFile& file, std::string const& path, std::string const& name)
{
    Version version { path, file.size(), file.modified_ns() };
    {
        std::lock_guard lock(m_mutex);
        if (auto known = m_failed.find(version); known != m_failed.end())
            return std::unexpected(known->second);
    }
    auto answer = m_reader.read(file, name);
    if (answer)
        return decode_tag_answer(*answer);
    auto problem = problem_of(answer.error());
    // A reader that could not start says nothing about the file: the next reading tries again.
    if (answer.error() != platform::ReaderFailure::NotStarted) {
        std::lock_guard lock(m_mutex);
        // Two threads can fail on the same version at once, as the lock is free during the
        // reading; only the first insertion gets an order entry, so both maps keep holding the
        // same versions.
        if (m_failed.emplace(version, problem).second) {
            m_order.emplace(m_next++, version);
            if (m_order.size() > kMaxRememberedFailures) {
                // The lowest number is the oldest failure. m_failed goes first, since its key is
                // read from the m_order entry.
                m_failed.erase(m_order.begin()->second);
                m_order.erase(m_order.begin());
            }
        }
    }
    return std::unexpected(problem);
}

} // namespace cantora::lyrics
