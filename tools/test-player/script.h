#pragma once
// The player's script: command-line options at start, then one command per line on standard input.
// Main-loop thread only.
#include "player_state.h"
#include <expected>
#include <string>
#include <vector>

namespace test_player {

struct Options {
    std::string name { "testplayer" }; // bus name suffix
    std::string identity { "Cantora Test Player" };
    std::string desktop_entry; // empty: not exported
    bool read_stdin { true };  // false: run until Quit or a signal (demos started in the background)
    PlayerState state;
};

// "Title|Artist One;Artist Two|Album|length in seconds|url"; a missing or 0 length means none, a missing url
// no xesam:url.
std::expected<Track, std::string> parse_track(std::string const& text);

std::expected<Options, std::string> parse_options(std::vector<std::string> const& arguments);

// What a script line asks of the server besides changing the state.
struct Effect {
    bool metadata_changed { false };
    bool status_changed { false };
    bool capabilities_changed { false };
    bool types_changed { false }; // the exported property types change (garbage on/off)
    bool seeked { false };
    double hang_seconds { 0 }; // stop answering for this long
    bool quit { false };
};

std::expected<Effect, std::string> apply_line(PlayerState& state, std::string const& line);

extern char const* const kUsage;

} // namespace test_player
