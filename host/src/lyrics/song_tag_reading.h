#pragma once
// Song-file tags read through the platform's isolated reader. A file whose reading crashed, ran out of time or
// hit a limit is remembered by path, size and change time, so it is not read again until it changes; its
// problem is answered instead. Any thread.
#include "lyrics/tag_answer.h"
#include "platform/song_tag_reader.h"
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace cantora::lyrics {

// Most files remembered; the oldest are forgotten first.
inline constexpr std::size_t kMaxRememberedFailures = 1000;

class SongTagReading {
public:
    explicit SongTagReading(platform::SongTagReader& reader);

    // `name` is the file's name within `path`.
    TagAnswer read(platform::ReadOnlyFile& file, std::string const& path, std::string const& name);

    // The problem text of a reader that failed that way.
    static std::string problem_of(platform::ReaderFailure failure);

private:
    using Version = std::tuple<std::string, std::uint64_t, std::int64_t>; // path, size, change time

    platform::SongTagReader& m_reader;
    std::mutex m_mutex;
    std::map<Version, std::string> m_failed;
    std::map<std::uint64_t, Version> m_order; // for forgetting the oldest
    std::uint64_t m_next { 0 };
};

} // namespace cantora::lyrics
