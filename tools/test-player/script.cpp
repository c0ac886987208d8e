/*
 * Parses the command-line options into a starting state and later applies single script lines to
 * that state. Both entry points share the track, seconds and name checks and report bad input as
 * an error string. apply_line changes the PlayerState directly and returns an Effect that tells
 * the caller what changed or what it still has to do, such as hang or quit. Its error returns come
 * before any change to the state, so a rejected line leaves the player as it was.
 */
#include "script.h"
#include <charconv>
#include <cmath>
#include <sstream>

namespace test_player {

// Also serves as error text: parse_options returns it alone for --help and appends it to the
// message for an unknown option.
char const* const kUsage = R"(usage: cantora-test-player [options]
  --name NAME            own org.mpris.MediaPlayer2.NAME (default testplayer)
  --identity TEXT        Identity property
  --desktop-entry TEXT   DesktopEntry property (not exported when empty)
  --track TRACK          add a track "Title|Artist;Artist|Album|seconds|url" (repeatable; the first replaces the
                         default; the url, its xesam:url, may be left out)
  --title/--artist/--album TEXT, --length SECONDS   change the first track
  --url URL              xesam:url of the first track (a file:// URL for local lyrics)
  --position SECONDS     start position
  --status Playing|Paused|Stopped
  --quirk NAME           no-length length-unsigned position-zero no-position trackid-string no-trackid
                         artist-string garbage (repeatable)
  --ignore-stdin         run until Quit or a signal instead of reading commands (for background demos)
  --refuse CAPABILITY    report CanControl/CanSeek/CanGoNext/CanGoPrevious/CanPlay/CanPause false:
                         Control Seek GoNext GoPrevious Play Pause (repeatable)
Standard input, one command a line (answered "ok ..." or "error ..." on standard output):
  status S | play | pause | toggle | position SECONDS | track TRACK | next | previous
  quirk NAME on|off | refuse CAPABILITY on|off | hang SECONDS | quit
Method calls received are printed as "call <Method> <arguments>". End of input quits.
)";

namespace {

std::expected<double, std::string> parse_seconds(std::string const& text)
{
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so the end check rejects "12s", and it
    // accepts "inf" and "nan", which isfinite rejects. Negative numbers pass; callers that can't
    // take them must check.
    if (ec != std::errc {} || end != text.data() + text.size() || !std::isfinite(value))
        return std::unexpected("not a number of seconds: " + text);
    return value;
}

std::int64_t us_from_seconds(double seconds)
{
    // Rounds instead of truncating, so a product that lands just below a whole microsecond doesn't
    // lose one. 12.5 s gives 12500000.
    return std::int64_t(std::llround(seconds * 1e6));
}

std::vector<std::string> split(std::string const& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    // getline yields no last piece when the text ends in the separator, so it is added here:
    // "a|b|" gives "a", "b" and "". Empty text gives no parts at all.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

bool is_capability(std::string const& name)
{
    for (auto const* known : { "Control", "Seek", "GoNext", "GoPrevious", "Play", "Pause" }) {
        if (name == known)
            return true;
    }
    return false;
}

} // namespace

std::expected<Track, std::string> parse_track(std::string const& text)
{
    auto parts = split(text, '|');
    // Only empty text gives no parts. A sixth field is an error, so no field, the url included,
    // can contain '|'.
    if (parts.empty() || parts.size() > 5)
        return std::unexpected("a track is Title|Artists|Album|seconds|url: " + text);
    Track track;
    track.title = parts[0];
    // An empty field leaves the artist list empty, so "Song||Album" is a track without artists.
    if (parts.size() > 1 && !parts[1].empty())
        track.artists = split(parts[1], ';');
    if (parts.size() > 2)
        track.album = parts[2];
    // A missing or empty field keeps length_us at 0, the value for no length; "Song|A;B|Album|200"
    // gives 200000000.
    if (parts.size() > 3 && !parts[3].empty()) {
        auto seconds = parse_seconds(parts[3]);
        if (!seconds)
            return std::unexpected(seconds.error());
        track.length_us = us_from_seconds(*seconds);
    }
    if (parts.size() > 4)
        track.url = parts[4];
    return track;
}

std::expected<Options, std::string> parse_options(std::vector<std::string> const& arguments)
{
    Options options;
    bool first_track = true;
    // Held back until all options are read, because a later --status Stopped would reset the
    // position to 0.
    std::optional<double> position;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        auto const& option = arguments[i];
        if (option == "--help")
            return std::unexpected(std::string(kUsage));
        if (option == "--ignore-stdin") {
            options.read_stdin = false;
            continue;
        }
        // The two options without a value are handled above; from here on the next argument is
        // consumed as the value, even when it starts with "--".
        if (i + 1 >= arguments.size())
            return std::unexpected("missing value after " + option);
        auto const& value = arguments[++i];
        // Fetched anew for each option, since --track clears or grows the playlist and can
        // invalidate an earlier reference. The playlist is never empty here: it starts with a
        // default track, and the clear below is followed at once by a push.
        auto& first = options.state.playlist.front();
        if (option == "--name") {
            options.name = value;
        } else if (option == "--identity") {
            options.identity = value;
        } else if (option == "--desktop-entry") {
            options.desktop_entry = value;
        } else if (option == "--track") {
            auto track = parse_track(value);
            if (!track)
                return std::unexpected(track.error());
            // Only the first --track drops the default track, along with anything --title,
            // --artist and the like had set on it. Those options therefore take effect on a given
            // track only when they come after it.
            if (first_track)
                options.state.playlist.clear();
            first_track = false;
            options.state.playlist.push_back(*track);
        } else if (option == "--title") {
            first.title = value;
        } else if (option == "--artist") {
            first.artists = split(value, ';');
        } else if (option == "--album") {
            first.album = value;
        } else if (option == "--url") {
            first.url = value;
        } else if (option == "--length") {
            auto seconds = parse_seconds(value);
            if (!seconds)
                return std::unexpected(seconds.error());
            first.length_us = us_from_seconds(*seconds);
        } else if (option == "--position") {
            auto seconds = parse_seconds(value);
            if (!seconds)
                return std::unexpected(seconds.error());
            position = *seconds;
        } else if (option == "--status") {
            auto status = status_from(value);
            if (!status)
                return std::unexpected("unknown status: " + value);
            options.state.set_status(*status);
        } else if (option == "--quirk") {
            auto quirk = quirk_from(value);
            if (!quirk)
                return std::unexpected("unknown quirk: " + value);
            options.state.quirks.insert(*quirk);
        } else if (option == "--refuse") {
            if (!is_capability(value))
                return std::unexpected("unknown capability: " + value);
            options.state.refused.insert(value);
        } else {
            return std::unexpected("unknown option: " + option + "\n" + kUsage);
        }
    }
    // Also restarts the clock at this moment, so a playing track starts counting from the
    // requested position.
    if (position)
        options.state.set_position_us(us_from_seconds(*position));
    return options;
}

std::expected<Effect, std::string> apply_line(PlayerState& state, std::string const& line)
{
    // Splits at the first space only, so "track My Song|A" keeps "My Song|A" whole. Without a
    // space, substr takes the entire line as the verb and the rest is empty.
    auto space = line.find(' ');
    std::string verb = line.substr(0, space);
    std::string rest = space == std::string::npos ? std::string {} : line.substr(space + 1);
    Effect effect;

    if (verb == "status") {
        auto status = status_from(rest);
        if (!status)
            return std::unexpected("unknown status: " + rest);
        state.set_status(*status);
        effect.status_changed = true;
    } else if (verb == "play" || verb == "pause") {
        state.set_status(verb == "play" ? Status::Playing : Status::Paused);
        effect.status_changed = true;
    } else if (verb == "toggle") {
        state.play_pause();
        effect.status_changed = true;
    } else if (verb == "position") {
        auto seconds = parse_seconds(rest);
        if (!seconds)
            return std::unexpected(seconds.error());
        state.set_position_us(us_from_seconds(*seconds));
        effect.seeked = true;
    } else if (verb == "track") {
        auto track = parse_track(rest);
        if (!track)
            return std::unexpected(track.error());
        // Replaces the current entry in place; the index, and with it the track's object path,
        // stays the same.
        state.playlist.at(state.index) = *track;
        state.set_position_us(0);
        effect.metadata_changed = true;
    } else if (verb == "next" || verb == "previous") {
        bool moved = verb == "next" ? state.next() : state.previous();
        if (!moved)
            return std::unexpected("no " + verb + " track");
        effect.metadata_changed = true;
        // The index decides whether GoNext and GoPrevious hold, so a move can change them: in a
        // playlist of two, next turns GoNext off and GoPrevious on.
        effect.capabilities_changed = true;
    } else if (verb == "quirk" || verb == "refuse") {
        auto words = split(rest, ' ');
        // Exactly two words are needed; a doubled or trailing space makes an extra empty word and
        // is rejected.
        if (words.size() != 2 || (words[1] != "on" && words[1] != "off"))
            return std::unexpected(verb + " NAME on|off");
        bool on = words[1] == "on";
        if (verb == "quirk") {
            auto quirk = quirk_from(words[0]);
            if (!quirk)
                return std::unexpected("unknown quirk: " + words[0]);
            if (on)
                state.quirks.insert(*quirk);
            else
                state.quirks.erase(*quirk);
            effect.metadata_changed = true;
            // Set for both on and off, even when the quirk was already in that state.
            effect.types_changed = *quirk == Quirk::Garbage;
        } else {
            if (!is_capability(words[0]))
                return std::unexpected("unknown capability: " + words[0]);
            if (on)
                state.refused.insert(words[0]);
            else
                state.refused.erase(words[0]);
            effect.capabilities_changed = true;
        }
    } else if (verb == "hang") {
        auto seconds = parse_seconds(rest);
        // A negative time parses as a number, so it is refused here; 0 is accepted and equals the
        // Effect default.
        if (!seconds || *seconds < 0)
            return std::unexpected("hang SECONDS");
        effect.hang_seconds = *seconds;
    } else if (verb == "quit") {
        effect.quit = true;
    } else {
        return std::unexpected("unknown command: " + verb);
    }
    return effect;
}

} // namespace test_player
