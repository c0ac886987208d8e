#pragma once
// Timed lyric entries (an ID3v2 SYLT frame) written as LRC text. Pure, any thread.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace cantora::lyrics {

struct TimedText {
    std::int64_t ms { 0 };
    std::string text; // UTF-8
};

// An entry that starts with a line break (or follows one that ends with it) opens a new line; the others
// are words of the line before, written with word times. When no entry marks a break, each entry is a line.
// Refuses more lines (or entries) than an imported file may have.
std::expected<std::string, std::string> lrc_from_timed_text(std::vector<TimedText> const& entries);

} // namespace cantora::lyrics
