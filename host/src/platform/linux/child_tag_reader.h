#pragma once
// The song-tag reader as a child process: the program's own reading mode, started with fork and exec for one
// file that it gets as descriptor 3 (every other descriptor closed), with limits on CPU time, memory, file
// writes and core dumps, in a network namespace of its own where the system allows one, and ended when it
// runs past the time limit. Any thread; each reading has its own process.
#include "platform/song_tag_reader.h"
#include <chrono>
#include <string>

namespace cantora::platform::linux_backend {

// The child's environment variable that makes it sleep this many milliseconds before it reads: a test hook
// for a reader that hangs. Passed on only when the host itself has it.
inline constexpr char const* kReaderDelayVariable = "CANTORA_TEST_TAG_READER_DELAY_MS";

class ChildTagReader final : public SongTagReader {
public:
    // `program` has the reading mode; the host gives "/proc/self/exe", its own running image, which stays the
    // same version even after an update has replaced the file on disk.
    explicit ChildTagReader(std::string program, std::chrono::milliseconds time_limit = kTagReadingTimeLimit);

    std::expected<std::string, ReaderFailure> read(ReadOnlyFile& file, std::string const& name) override;

private:
    std::string m_program;
    std::chrono::milliseconds m_time_limit;
};

} // namespace cantora::platform::linux_backend
