#pragma once
// Japanese text cut into morphemes by MeCab with the IPA dictionary (Debian's mecab-ipadic-utf8).
// Opened on the main thread; morphemes() may run on any number of threads at once (MeCab's model and tagger are
// shared read-only, each call parses on a lattice of its own).
#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace MeCab {
class Model;
class Tagger;
} // namespace MeCab

namespace devservice {

struct Morpheme {
    std::string surface;
    std::string pos;              // 品詞: 名詞, 動詞, 助詞, 記号, ...
    std::string pos_detail;       // 品詞細分類1: 接続助詞, 非自立, 空白, ...
    std::string base;             // 原形; empty when the dictionary has none
    std::string reading;          // 読み, katakana; empty for words the dictionary does not know
    std::string pronunciation;    // 発音 (は as ワ, long vowels as ー); empty when unknown
    std::size_t space_before = 0; // bytes of white space skipped before the surface
};

class MecabTagger {
public:
    // Opens the UTF-8 IPA dictionary; an error names what is missing.
    static std::expected<std::unique_ptr<MecabTagger>, std::string> open();
    ~MecabTagger();
    MecabTagger(const MecabTagger&) = delete;
    MecabTagger& operator=(const MecabTagger&) = delete;

    std::expected<std::vector<Morpheme>, std::string> morphemes(const std::string& text) const;

private:
    MecabTagger(MeCab::Model* model, MeCab::Tagger* tagger)
        : m_model(model)
        , m_tagger(tagger)
    {
    }
    MeCab::Model* m_model;
    MeCab::Tagger* m_tagger;
};

} // namespace devservice
