#pragma once
// Real song files for the local-lyrics tests: minimal MP3 and FLAC audio that TagLib accepts, with tags
// written by TagLib itself. Test thread only; failures throw.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace cantora::linux_tests {

// A folder of its own under the temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(ScratchFolder const&) = delete;
    ScratchFolder& operator=(ScratchFolder const&) = delete;
    std::filesystem::path const& path() const { return m_path; }
    std::filesystem::path operator/(std::string const& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

void write_file(std::filesystem::path const& path, std::string const& bytes);

// A few silent MPEG-1 Layer III frames.
void write_mp3(std::filesystem::path const& path);
// A FLAC stream with only its STREAMINFO block.
void write_flac(std::filesystem::path const& path);

// Files that break a reader that recurses without a limit, small because each level costs a few bytes: an MP3
// whose ID3v2 tag holds chapter (CHAP) frames nested `depth` deep, and an MP4 whose `moov` box is nested
// `depth` deep.
void write_nested_chapters_mp3(std::filesystem::path const& path, std::size_t depth);
void write_nested_moov_mp4(std::filesystem::path const& path, std::size_t depth);

using SyltEntries = std::vector<std::pair<std::uint32_t, std::string>>; // ms, text

// ID3v2 frames, written with TagLib into an existing MP3.
void tag_mp3_sylt(std::filesystem::path const& path, SyltEntries const& entries);
void tag_mp3_uslt(std::filesystem::path const& path, std::string const& text);
// An attached picture of `bytes` bytes: a large tag that is no lyrics.
void tag_mp3_picture(std::filesystem::path const& path, std::size_t bytes);
// A Vorbis comment field, written with TagLib into an existing FLAC file.
void tag_flac_comment(std::filesystem::path const& path, std::string const& field, std::string const& value);

// "file://" and the path, percent-encoded where a URL needs it.
std::string file_url(std::filesystem::path const& path);

} // namespace cantora::linux_tests
