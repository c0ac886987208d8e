#pragma once
// Reads a song file's tags outside the host process, the way desktop thumbnailers read media: a short-lived
// child process runs the program's own reading mode on that one file, with limits on time, memory and CPU and
// no network, so a file that crashes or stalls its reader cannot take the program down. Any thread.
#include "platform/local_files.h"
#include <chrono>
#include <cstddef>
#include <expected>
#include <string>

namespace cantora::platform {

// Why a reading gave no whole answer.
enum class ReaderFailure {
    Crashed,   // the reader ended by a signal or with a failure status
    TimedOut,  // it took longer than the reading's time limit
    OverLimit, // it used more CPU time or memory than allowed, or wrote too much
    NotStarted // no reader process could be started for this file
};

// The limits of one reading.
inline constexpr std::chrono::milliseconds kTagReadingTimeLimit { 2000 };
inline constexpr std::size_t kTagAnswerMaxBytes = 512 * 1024;

class SongTagReader {
public:
    virtual ~SongTagReader() = default;
    // What the reading mode wrote for the file (at most kTagAnswerMaxBytes), or why there is no whole answer.
    // `name` is the file's name, whose extension picks the format.
    virtual std::expected<std::string, ReaderFailure> read(ReadOnlyFile& file, std::string const& name) = 0;
};

} // namespace cantora::platform
