/*
 * Cuts Japanese text into morphemes through MeCab. Opening loads one dictionary model and one
 * tagger, and refuses a dictionary that is not UTF-8, since text goes in and comes out as UTF-8
 * bytes. Each parse then uses its own lattice and turns MeCab's comma-separated feature text into
 * named fields.
 */
#include "mecab_tagger.h"

#include <mecab.h>

#include <filesystem>

namespace devservice {

namespace {

constexpr const char* kUtf8Dictionary = "/var/lib/mecab/dic/ipadic-utf8";

// Always returns at least one field: null or empty input gives a single empty string, and "a,,b"
// gives three with the middle one empty.
std::vector<std::string> csv_fields(const char* feature)
{
    std::vector<std::string> fields(1);
    for (const char* c = feature; c && *c; ++c) {
        if (*c == ',')
            fields.emplace_back();
        else
            fields.back().push_back(*c);
    }
    return fields;
}

// An asterisk is the dictionary's mark for "no value", and unknown words can have fewer columns;
// both become an empty string.
std::string field(const std::vector<std::string>& fields, std::size_t index)
{
    return index < fields.size() && fields[index] != "*" ? fields[index] : std::string();
}

std::string last_error()
{
    const char* error = MeCab::getLastError();
    return error && *error ? error : "unknown error";
}

} // namespace

std::expected<std::unique_ptr<MecabTagger>, std::string> MecabTagger::open()
{
    // Debian can hold the EUC-JP build of the dictionary too; ask for the UTF-8 one by its folder.
    std::error_code ec;
    // Without that folder MeCab falls back on its configured dictionary, which the charset check
    // below then accepts or refuses.
    const std::string args
        = std::filesystem::is_directory(kUtf8Dictionary, ec) ? std::string("-d ") + kUtf8Dictionary : "";
    MeCab::Model* model = MeCab::createModel(args.c_str());
    if (!model)
        return std::unexpected("MeCab cannot open its dictionary (install mecab-ipadic-utf8): " + last_error());
    const MeCab::DictionaryInfo* info = model->dictionary_info();
    std::string charset = info && info->charset ? info->charset : "";
    for (char& c : charset)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (charset != "utf-8" && charset != "utf8") {
        // No MecabTagger owns the model yet, so each error exit from here on has to free it.
        MeCab::deleteModel(model);
        return std::unexpected("MeCab's dictionary is not UTF-8 (install mecab-ipadic-utf8)");
    }
    MeCab::Tagger* tagger = model->createTagger();
    if (!tagger) {
        MeCab::deleteModel(model);
        return std::unexpected("MeCab cannot start: " + last_error());
    }
    return std::unique_ptr<MecabTagger>(new MecabTagger(model, tagger));
}

MecabTagger::~MecabTagger()
{
    // The tagger was created from the model, so it goes first.
    MeCab::deleteTagger(m_tagger);
    MeCab::deleteModel(m_model);
}

std::expected<std::vector<Morpheme>, std::string> MecabTagger::morphemes(const std::string& text) const
{
    std::unique_ptr<MeCab::Lattice, void (*)(MeCab::Lattice*)> lattice(m_model->createLattice(), MeCab::deleteLattice);
    if (!lattice)
        return std::unexpected("MeCab cannot make a lattice");
    lattice->set_sentence(text.data(), text.size());
    if (!m_tagger->parse(lattice.get()))
        return std::unexpected(std::string("MeCab: ") + lattice->what());
    std::vector<Morpheme> out;
    for (const MeCab::Node* node = lattice->bos_node(); node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE)
            continue;
        const auto fields = csv_fields(node->feature);
        // `surface` points into the sentence and has no terminator, hence the explicit length.
        // `rlength` also counts the white space in front: one space before a three-byte kana gives
        // 4 - 3 = 1.
        out.push_back(Morpheme { .surface = std::string(node->surface, node->length),
            .pos = field(fields, 0),
            .pos_detail = field(fields, 1),
            .base = field(fields, 6),
            .reading = field(fields, 7),
            .pronunciation = field(fields, 8),
            .space_before = static_cast<std::size_t>(node->rlength - node->length) });
    }
    return out;
}

} // namespace devservice
