/*
 * Builds small song files and tags them for tests. An untagged MP3 or FLAC is first written from
 * raw bytes; the tag functions then open that file with TagLib, add one frame or comment and save
 * it in place, so they need the file to exist already. Failures to create, write or tag throw
 * std::runtime_error, while the folder's clean-up ignores its errors.
 */
#include "linux/song_files.h"
#include <cstdlib>
#include <fstream>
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
    // mkdtemp replaces the six X in place, so pattern must be writable and holds the real path
    // afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // With an error code remove_all reports failures there instead of throwing, which would end
    // the process if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void write_file(std::filesystem::path const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void write_mp3(std::filesystem::path const& path)
{
    // 128 kbit/s, 44.1 kHz, no padding: 417 bytes a frame.
    std::string frame("\xFF\xFB\x90\x00", 4);
    // 144 * 128000 / 44100 is 417.96, cut to 417: the 4 header bytes and 413 zeros. The next
    // header has to start exactly there for a parser to find it.
    frame.resize(417, '\0');
    std::string audio;
    for (int i = 0; i < 40; ++i)
        audio += frame;
    write_file(path, audio);
}

void write_flac(std::filesystem::path const& path)
{
    std::string flac = "fLaC";
    // The length is given because the text contains a zero byte; as a plain literal it would end
    // after the first byte.
    flac += std::string("\x80\x00\x00\x22", 4); // last block, STREAMINFO, 34 bytes
    std::string info(34, '\0');
    info[0] = 0x10; // min block size 4096
    info[2] = 0x10; // max block size 4096
    // 44100 Hz (20 bits), 2 channels, 16 bits per sample, no sample count.
    info[10] = char(0x0A);
    // 44100 is 0x0AC44, so its 20 bits fill 0A, C4 and the upper half of 42. Channels and sample
    // size are stored less one: 2 as 001 and 16 as 01111, which makes the lower half 0010 and then
    // F.
    info[11] = char(0xC4);
    info[12] = char(0x42);
    info[13] = char(0xF0);
    flac += info;
    write_file(path, flac);
}

namespace {

// The encoding is named because TagLib would otherwise read the bytes as Latin-1.
TagLib::String utf8(std::string const& text)
{
    return TagLib::String(text, TagLib::String::UTF8);
}

template <typename Edit> void edit_mp3(std::filesystem::path const& path, Edit edit)
{
    TagLib::MPEG::File file(path.c_str());
    if (!file.isValid())
        throw std::runtime_error("TagLib does not take the test MP3");
    // True creates the ID3v2 tag when the file has none, so the reference handed to edit is valid
    // for a fresh MP3 too.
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
        // The tag takes ownership of the frame and deletes it, so the frame is made with new and
        // not released here.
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
        frame->setPicture(TagLib::ByteVector(static_cast<unsigned int>(bytes), 'x'));
        tag.addFrame(frame);
    });
}

void tag_flac_comment(std::filesystem::path const& path, std::string const& field, std::string const& value)
{
    TagLib::FLAC::File file(path.c_str());
    if (!file.isValid())
        throw std::runtime_error("TagLib does not take the test FLAC");
    // addField replaces earlier values of the same field by default, so a second call with that
    // name leaves only the new value.
    file.xiphComment(true)->addField(field, utf8(value));
    if (!file.save())
        throw std::runtime_error("TagLib cannot save the test FLAC");
}

std::string file_url(std::filesystem::path const& path)
{
    static char const* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // Unsigned, because a negative char would index outside hex. "ü" is the bytes C3 BC and
    // becomes "%C3%BC"; a space becomes "%20".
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
