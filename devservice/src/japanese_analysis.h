#pragma once
// One analysis line of Japanese built from MeCab's morphemes. Pure functions, any thread.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "mecab_tagger.h"

namespace devservice {

// The katakana reading of a base form (a dictionary word, looked up on its own); empty when unknown.
using BaseReading = std::function<std::string(const std::string& base)>;

// Tokens as learners see words: a verb or adjective keeps its endings (鳴っ+て → 鳴って, 忘れ+たく+ない), with
// its reading in hiragana when it holds kanji, its base form and base reading when inflected, the part of
// speech, and the kind (particles and auxiliaries "p", symbols "x", blanks "s"); the romanisation row in
// Hepburn from the pronunciation. Translation is left empty. nullopt when the morphemes do not cover the text.
std::optional<nlohmann::json> japanese_line(
    const std::string& text, const std::vector<Morpheme>& morphemes, const BaseReading& base_reading);

// The first Latin letter upper-cased, as a line of romanisation starts.
std::string capitalised(std::string text);

} // namespace devservice
