/*
 * Builds small song files on disk, byte by byte, and lets TagLib add lyrics, pictures or comments
 * to them. The write functions assemble a whole file in memory and pass it to write_file, which
 * replaces whatever was at the path. The tag functions open an existing file, so write_mp3 or
 * write_flac has to run on the path first. The two nested writers compute their size fields by
 * hand, since each level has to state the length of everything inside it.
 */
#include "linux/song_files.h"
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/xiphcomment.h>

namespace cantora::linux_tests {

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "cantora-songs-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern holds
    // the real folder name afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void write_file(std::filesystem::path const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers both
    // opening and writing.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void write_mp3(std::filesystem::path const& path)
{
    // 128 kbit/s, 44.1 kHz, no padding: 417 bytes a frame.
    std::string frame("\xFF\xFB\x90\x00", 4);
    // The length comes from 144 * 128000 / 44100, rounded down. It has to be exact, because a
    // reader looks for the next frame header right after it.
    frame.resize(417, '\0');
    std::string audio;
    // Each frame carries 1152 samples, so 40 of them last a little over one second.
    for (int i = 0; i < 40; ++i)
        audio += frame;
    write_file(path, audio);
}

void write_flac(std::filesystem::path const& path)
{
    std::string flac = "fLaC";
    flac += std::string("\x80\x00\x00\x22", 4); // last block, STREAMINFO, 34 bytes
    std::string info(34, '\0');
    info[0] = 0x10; // min block size 4096
    info[2] = 0x10; // max block size 4096
    // 44100 Hz (20 bits), 2 channels, 16 bits per sample, no sample count.
    info[10] = char(0x0A);
    // The fields share bytes: 44100 is 0x0AC44 in 20 bits, followed by channels minus one in 3
    // bits (001) and bits per sample minus one in 5 bits (01111). Together that gives 0A C4 42 F0,
    // whose last four bits begin the sample count, where zero means unknown.
    info[11] = char(0xC4);
    info[12] = char(0x42);
    info[13] = char(0xF0);
    flac += info;
    write_file(path, flac);
}

namespace {

// Most significant byte first, as MP4 box sizes are stored.
std::string big_endian(std::uint32_t value)
{
    return { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
}

// ID3v2.4 sizes use seven bits per byte with the top bit clear. 200 is 1 * 128 + 72, so it becomes
// 00 00 01 48. Only the low 28 bits of the value are kept.
std::string synchsafe(std::uint32_t value)
{
    return { char((value >> 21) & 0x7F), char((value >> 14) & 0x7F), char((value >> 7) & 0x7F), char(value & 0x7F) };
}

} // namespace

void write_nested_chapters_mp3(std::filesystem::path const& path, std::size_t depth)
{
    // Built from the innermost chapter out: element id "c", four times, then the chapter's own frames.
    std::string frames;
    // Each pass wraps everything built so far in one more frame: a 10-byte header, the 2-byte id
    // and 16 bytes for the four numbers, so a level costs 28 bytes. A depth of 0 leaves an empty
    // tag.
    for (std::size_t i = 0; i < depth; ++i) {
        std::string body = std::string("c\0", 2) + std::string(16, '\0') + frames;
        frames = "CHAP" + synchsafe(std::uint32_t(body.size())) + std::string(2, '\0') + body;
    }
    // The stored size leaves out this 10-byte tag header.
    std::string tag = std::string("ID3\x04\x00\x00", 6) + synchsafe(std::uint32_t(frames.size())) + frames;
    // The plain audio is written to the same path, read back and then replaced by tag plus audio,
    // because the tag has to come first in the file.
    write_mp3(path);
    std::ifstream in(path, std::ios::binary);
    std::string audio((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    write_file(path, tag + audio);
}

void write_nested_moov_mp4(std::filesystem::path const& path, std::size_t depth)
{
    // The 16 bytes are the size field, the type, the brand "M4A " and a zero minor version, four
    // bytes each.
    std::string file = big_endian(16) + "ftypM4A " + big_endian(0);
    std::string boxes(8 * depth, '\0');
    for (std::size_t i = 0; i < depth; ++i) {
        auto at = 8 * i;
        // A box size counts its own 8-byte header and all it contains. For a depth of 3 the sizes
        // are 24, 16 and 8, and every box ends at the end of the file.
        auto size = big_endian(std::uint32_t(8 * (depth - i)));
        boxes.replace(at, 4, size);
        boxes.replace(at + 4, 4, "moov");
    }
    write_file(path, file + boxes);
}

namespace {

// The encoding is named because TagLib reads a std::string as Latin-1 by default, which would
// garble non-ASCII lyrics.
TagLib::String utf8(std::string const& text)
{
    return TagLib::String(text, TagLib::String::UTF8);
}

// Opens the file, runs edit on its ID3v2 tag, created if absent, and saves. The tag belongs to the
// local file object, so edit must not keep the reference.
template <typename Edit> void edit_mp3(std::filesystem::path const& path, Edit edit)
{
    TagLib::MPEG::File file(path.c_str());
    if (!file.isValid())
        throw std::runtime_error("TagLib does not take the test MP3");
    edit(*file.ID3v2Tag(true));
    if (!file.save(TagLib::MPEG::File::ID3v2))
        throw std::runtime_error("TagLib cannot save the test MP3");
}

} // namespace

void tag_mp3_sylt(std::filesystem::path const& path, SyltEntries const& entries)
{
    edit_mp3(path, [&](TagLib::ID3v2::Tag& tag) {
        auto* frame = new TagLib::ID3v2::SynchronizedLyricsFrame(TagLib::String::UTF8);
        frame->setTimestampFormat(TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds);
        frame->setType(TagLib::ID3v2::SynchronizedLyricsFrame::Lyrics);
        TagLib::ID3v2::SynchronizedLyricsFrame::SynchedTextList list;
        for (auto const& [ms, text] : entries)
            list.append({ ms, utf8(text) });
        frame->setSynchedText(list);
        // The tag takes ownership of the frame, which is why nothing here deletes it.
        tag.addFrame(frame);
    });
}

void tag_mp3_uslt(std::filesystem::path const& path, std::string const& text)
{
    edit_mp3(path, [&](TagLib::ID3v2::Tag& tag) {
        auto* frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        frame->setText(utf8(text));
        tag.addFrame(frame);
    });
}

void tag_mp3_picture(std::filesystem::path const& path, std::size_t bytes)
{
    edit_mp3(path, [&](TagLib::ID3v2::Tag& tag) {
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setMimeType("image/png");
        // The data is filler and no real PNG; what matters is its size.
        frame->setPicture(TagLib::ByteVector(static_cast<unsigned int>(bytes), 'x'));
        tag.addFrame(frame);
    });
}

void tag_flac_comment(std::filesystem::path const& path, std::string const& field, std::string const& value)
{
    TagLib::FLAC::File file(path.c_str());
    if (!file.isValid())
        throw std::runtime_error("TagLib does not take the test FLAC");
    // Creates the comment block if there is none. By default addField replaces earlier values of
    // the same field.
    file.xiphComment(true)->addField(field, utf8(value));
    if (!file.save())
        throw std::runtime_error("TagLib cannot save the test FLAC");
}

std::string file_url(std::filesystem::path const& path)
{
    static char const* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // Unsigned, so that bytes from 0x80 up give table indexes 0 to 15. A space becomes %20 and "é"
    // in UTF-8 becomes %C3%A9, while slashes stay as they are.
    for (unsigned char c : path.string()) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-'
            || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace cantora::linux_tests
