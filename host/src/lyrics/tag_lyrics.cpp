/*
 * Finds the lyrics in a song's tags by letting TagLib parse the file through a read-only stream.
 * read_tag_lyrics asks from_sylt first, then goes through the text properties, where LRC text ends
 * the search and plain text is only kept in reserve. A refusal from one source is remembered and
 * reported only if no other source has lyrics. Exceptions thrown while parsing become error texts
 * here, so callers see only the expected result.
 */
#include "lyrics/tag_lyrics.h"
#include "lyrics/lrc_text.h"
#include "lyrics/synced_text.h"
#include <algorithm>
#include <limits>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tiostream.h>
#include <taglib/tpropertymap.h>

namespace cantora::lyrics {

namespace {

// TagLib's view of one of our read-only files. Reads are clamped to the file, so a tag that claims to be
// larger than the file costs no more than the file.
class ReadOnlyStream final : public TagLib::IOStream {
public:
    // Keeps a reference, so the file must outlive the stream. TagLib counts positions in long,
    // hence a size beyond that range is cut to its maximum.
    ReadOnlyStream(platform::ReadOnlyFile& file, std::string name)
        : m_file(file)
        , m_name(std::move(name))
        , m_length(long(std::min<std::uint64_t>(file.size(), std::uint64_t(std::numeric_limits<long>::max()))))
    {
    }

    TagLib::FileName name() const override { return m_name.c_str(); }
    TagLib::ByteVector readBlock(unsigned long length) override
    {
        if (m_position >= m_length || length == 0)
            return {};
        // At position 90 of a 100-byte file, a request for 50 bytes allocates and reads 10.
        auto wanted = std::min<unsigned long>(length, (unsigned long)(m_length - m_position));
        TagLib::ByteVector out(static_cast<unsigned int>(wanted), 0);
        auto got = m_file.read_at(std::uint64_t(m_position), std::span<char>(out.data(), out.size()));
        if (!got) {
            // A failed read looks like the end of the file to TagLib; from then on isOpen also
            // answers false.
            m_failed = true;
            return {};
        }
        // A short read shrinks the block, and the position moves only by the bytes really read.
        out.resize(static_cast<unsigned int>(*got));
        m_position += long(*got);
        return out;
    }
    // The writing half of the interface does nothing, so the song file stays unchanged whatever
    // TagLib calls.
    void writeBlock(TagLib::ByteVector const&) override { }
    void insert(TagLib::ByteVector const&, unsigned long, unsigned long) override { }
    void removeBlock(unsigned long, unsigned long) override { }
    bool readOnly() const override { return true; }
    bool isOpen() const override { return !m_failed; }
    void seek(long offset, Position from) override
    {
        long base = from == Beginning ? 0 : from == Current ? m_position : m_length;
        long target = 0;
        // An offset too large to add goes to the end it points at. Other targets are clamped
        // below: 128 bytes before the end of a 100-byte file gives -28, which becomes 0. So
        // m_position stays within 0 and m_length, as readBlock's subtraction needs.
        if (__builtin_add_overflow(base, offset, &target))
            target = offset < 0 ? 0 : m_length;
        m_position = std::clamp(target, 0L, m_length);
    }
    long tell() const override { return m_position; }
    long length() override { return m_length; }
    void truncate(long) override { }

private:
    platform::ReadOnlyFile& m_file;
    std::string m_name;
    long m_length;
    long m_position { 0 };
    bool m_failed { false };
};

// TagLib reports broken frames on standard error by default; they are ordinary input here.
class QuietDebugListener final : public TagLib::DebugListener {
public:
    void printMessage(TagLib::String const&) override { }
};

void silence_taglib()
{
    // TagLib keeps the bare pointer, so the listener must live as long as the process. The second
    // static makes the call happen once, even when several threads arrive together.
    static QuietDebugListener listener;
    static bool const set = (TagLib::setDebugListener(&listener), true);
    (void)set;
}

std::string utf8(TagLib::String const& text)
{
    return text.to8Bit(true);
}

bool has_text(TagLib::ID3v2::SynchronizedLyricsFrame::SynchedTextList const& list)
{
    for (auto const& entry : list)
        if (!entry.text.stripWhiteSpace().isEmpty())
            return true;
    return false;
}

// Nothing means that no usable frame was found and the other sources should be tried; an error
// means that the chosen frame's lyrics were refused. A frames_per_ms of 0 stands for an unknown
// sample rate, and then frames timed in anything but milliseconds are passed over.
std::optional<std::expected<FoundLyrics, std::string>> from_sylt(TagLib::ID3v2::Tag& tag, double frames_per_ms)
{
    auto const& sylt_frames = tag.frameListMap()["SYLT"];
    TagLib::ID3v2::SynchronizedLyricsFrame const* chosen = nullptr;
    for (auto* frame : sylt_frames) {
        auto* sylt = dynamic_cast<TagLib::ID3v2::SynchronizedLyricsFrame const*>(frame);
        if (!sylt || !has_text(sylt->synchedText()))
            continue;
        bool usable = sylt->timestampFormat() == TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds
            || frames_per_ms > 0;
        if (!usable)
            continue;
        // The first usable frame holds its place unless it is of another type and a later one is
        // marked as lyrics; among lyrics frames the first wins.
        if (!chosen
            || (sylt->type() == TagLib::ID3v2::SynchronizedLyricsFrame::Lyrics
                && chosen->type() != TagLib::ID3v2::SynchronizedLyricsFrame::Lyrics))
            chosen = sylt;
    }
    if (!chosen)
        return std::nullopt;
    auto const list = chosen->synchedText();
    std::vector<TimedText> entries;
    // Room for one entry more than the limit: the loop stops after copying that one, which is
    // enough for the count to be seen as too large.
    entries.reserve(std::min<std::size_t>(list.size(), kMaxLyricsLines * 20 + 1));
    bool frames = chosen->timestampFormat() != TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds;
    for (auto const& entry : list) {
        if (entries.size() > kMaxLyricsLines * 20)
            break; // refused below, without copying the rest
        // At 44100 Hz there are 0.03828 frames to a millisecond, so frame 1000 becomes 26122 ms.
        std::int64_t ms = frames ? std::int64_t(double(entry.time) / frames_per_ms) : std::int64_t(entry.time);
        entries.push_back({ ms, utf8(entry.text) });
    }
    // Stable, so that entries with the same time keep the tag's order and the words of a line are
    // not shuffled.
    std::stable_sort(entries.begin(), entries.end(), [](auto const& a, auto const& b) { return a.ms < b.ms; });
    auto lrc = lrc_from_timed_text(entries);
    if (!lrc)
        return std::unexpected(lrc.error());
    // Times without texts (a frame whose texts run unterminated to its end) leave the other sources their turn.
    if (!has_lyric_words(*lrc))
        return std::nullopt;
    return FoundLyrics { LyricsKind::Synced, std::move(*lrc) };
}

// Matches the name alone or with a description after a colon: LYRICS:ENG counts as LYRICS, LYRICSX
// does not. The name must be given in upper case, since only the key is converted.
bool is_lyrics_key(TagLib::String const& key, char const* name)
{
    std::string k = key.upper().to8Bit(true);
    std::string n = name;
    return k == n || k.starts_with(n + ":");
}

} // namespace

std::expected<std::optional<FoundLyrics>, std::string> read_tag_lyrics(
    platform::ReadOnlyFile& file, std::string const& name)
{
    silence_taglib();
    try {
        ReadOnlyStream stream(file, name);
        // FileRef does not take ownership of the stream. The stream is declared first and so is
        // destroyed after the FileRef that uses it.
        TagLib::FileRef ref(&stream, true, TagLib::AudioProperties::Fast);
        if (ref.isNull())
            return std::unexpected(std::string("not a song file TagLib can read"));

        std::optional<std::string> refused;
        // SYLT first: the only source with real times per line.
        if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file()); mpeg && mpeg->hasID3v2Tag()) {
            double frames_per_ms = 0;
            if (auto* properties = mpeg->audioProperties(); properties && properties->sampleRate() > 0)
                frames_per_ms = properties->sampleRate() / 1152.0 / 1000.0;
            if (auto sylt = from_sylt(*mpeg->ID3v2Tag(), frames_per_ms)) {
                if (*sylt)
                    return std::optional<FoundLyrics>(std::move(**sylt));
                refused = sylt->error();
            }
        }

        std::optional<FoundLyrics> plain;
        auto const properties = ref.file()->properties();
        // The keys form the outer loop, so their order here decides which property is tried first,
        // not the order of TagLib's map.
        for (char const* key : { "SYNCEDLYRICS", "LYRICS", "UNSYNCEDLYRICS" }) {
            for (auto const& [property, values] : properties) {
                if (!is_lyrics_key(property, key))
                    continue;
                for (auto const& value : values) {
                    auto found = lyrics_from_text(utf8(value));
                    if (!found) {
                        // Empty lyrics count as no lyrics rather than as a refusal. They are
                        // recognised by the message, so this text must stay equal to the one
                        // lyrics_from_text gives.
                        if (found.error() != "the lyrics are empty")
                            refused = found.error();
                        continue;
                    }
                    if (found->kind == LyricsKind::Synced)
                        return std::optional<FoundLyrics>(std::move(*found));
                    // The first plain text is kept while the search goes on, because a later
                    // property may still hold synced lyrics.
                    if (!plain)
                        plain = std::move(*found);
                }
            }
        }
        if (plain)
            return plain;
        if (refused)
            return std::unexpected(*refused);
        return std::optional<FoundLyrics>();
    } catch (std::bad_alloc const&) {
        return std::unexpected(std::string("the song's tags are too large to read"));
    } catch (std::exception const& error) {
        return std::unexpected(std::string("the song's tags cannot be read: ") + error.what());
    }
}

} // namespace cantora::lyrics
