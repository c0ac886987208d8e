// /lyrics: analyses by content key, the development analyser, decks and cards.
#include "analysis.h"
#include "http_helpers.h"
#include "service.h"

namespace devservice {

namespace {

// Serves lyric analyses and the flashcard decks built from them, for signed-in accounts. An
// analysis is found by a key derived from the request's content, so equal requests share one
// stored document, and tokens are charged only when it has to be made. Adding a card validates the
// body, picks or creates a deck, checks that the deck may take cards and then stores the card. The
// limits below and the small name tables serve these two paths.
constexpr int64_t kAnalysisCost = 10;
// 52,428,800 bytes; the check uses "greater than", so a deck of exactly this size still takes
// cards.
constexpr int64_t kMaxDeckMediaBytes = 50LL * 1024 * 1024;
// Counted in characters; add_card multiplies it by four, the most bytes a UTF-8 character takes,
// so up to 240 bytes pass.
constexpr std::size_t kMaxDeckTitle = 60;

nlohmann::json deck_json(const Deck& deck)
{
    return { { "id", deck.id }, { "title", deck.title }, { "cardCount", deck.card_count }, { "lyrics", deck.lyrics },
        { "language", deck.language } };
}

// Picks the name by the language the card is explained in, not the language of the song; a code
// outside the table gets the zh-TW name.
std::string default_deck_name(const std::string& gloss)
{
    static const std::map<std::string, std::string> names
        = { { "zh-TW", "歌詞單字本" }, { "zh-CN", "歌词单词本" }, { "en", "Lyric Words" }, { "ja", "歌詞単語帳" },
              { "ko", "가사 단어장" }, { "es", "Palabras de canciones" }, { "vi", "Từ vựng lời bài hát" } };
    auto it = names.find(gloss);
    return it == names.end() ? names.at("zh-TW") : it->second;
}

// An unknown code is returned as it is, so a deck title still shows which language it is for.
std::string language_name(const std::string& code)
{
    static const std::map<std::string, std::string> names = { { "ja", "Japanese" }, { "ko", "Korean" },
        { "zh", "Chinese" }, { "zh-Hant", "Chinese" }, { "zh-Hans", "Chinese" }, { "en", "English" },
        { "es", "Spanish" }, { "fr", "French" }, { "de", "German" }, { "vi", "Vietnamese" } };
    auto it = names.find(code);
    return it == names.end() ? code : it->second;
}

// Checks the card body; returns the reason it is unusable.
std::optional<std::string> card_problem(const nlohmann::json& card)
{
    static const std::set<std::string> kinds = { "word", "phrase", "grammar" };
    if (string_field(card, "lang").empty())
        return "lang is required";
    if (!kinds.contains(string_field(card, "kind")))
        return "kind must be word, phrase or grammar";
    // The limit is in bytes, so text outside ASCII reaches it with fewer than 500 characters.
    if (string_field(card, "front").empty() || string_field(card, "front").size() > 500)
        return "front is required";
    // The field must be present as a string but may be empty, unlike gloss and front.
    if (!card.contains("meaning") || !card["meaning"].is_string())
        return "meaning is required";
    if (string_field(card, "gloss").empty())
        return "gloss is required";
    const auto line = card.find("line");
    if (line == card.end() || !line->is_object() || !(*line)["text"].is_string())
        return "line.text is required";
    const auto hl = line->find("hl");
    // The size is tested before the elements are read. [3, 5] passes; [3] and [3, 5.5] do not.
    if (hl == line->end() || !hl->is_array() || hl->size() != 2 || !(*hl)[0].is_number_integer()
        || !(*hl)[1].is_number_integer())
        return "line.hl must be two integers";
    const auto song = card.find("song");
    if (song == card.end() || !song->is_object())
        return "song is required";
    // With both present the target would be ambiguous, and add_card would silently take deckId,
    // which it tests first.
    if (card.contains("deckId") && card.contains("newDeckTitle"))
        return "send deckId or newDeckTitle, not both";
    if (card.contains("deckId") && !card["deckId"].is_string())
        return "deckId must be a string";
    if (card.contains("newDeckTitle") && !card["newDeckTitle"].is_string())
        return "newDeckTitle must be a string";
    return std::nullopt;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but whitespace gives an empty string, which add_card then refuses as a
    // title. Without this return, npos would go to substr as the start and throw.
    if (first == std::string::npos)
        return {};
    // For "  Hi " the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void add_card(Service& service, const httplib::Request& req, httplib::Response& res)
{
    auto account = service.bearer_account(req);
    if (!account)
        return reply_error(res, 401, "unauthorized", "Sign in again");
    auto card = json_body(req, res);
    if (!card)
        return;
    if (auto problem = card_problem(*card))
        return reply_error(res, 400, "invalid_request", *problem);

    const std::string lang = string_field(*card, "lang");
    // Tells the client whether this request made the deck; it stays false when an existing one was
    // found.
    bool created = false;
    std::optional<Deck> deck;
    if (card->contains("deckId")) {
        // The account id goes into the lookup together with the deck id, so the id sent by the
        // client is not enough by itself.
        deck = service.store().deck(account->id, string_field(*card, "deckId"));
        if (!deck)
            return reply_error(res, 404, "not_found", "Deck not found");
    } else if (card->contains("newDeckTitle")) {
        const std::string title = trimmed(string_field(*card, "newDeckTitle"));
        if (title.empty() || title.size() > kMaxDeckTitle * 4)
            return reply_error(res, 400, "invalid_request", "Deck title is empty or too long");
        auto made = service.store().create_deck(account->id, Deck { .title = title, .lyrics = true, .language = lang });
        if (!made)
            return reply_error(res, 500, "internal", made.error());
        deck = *made;
        created = true;
    } else {
        // With no deck named, the account's lyric deck for this language is reused, and one is
        // created only when there is none.
        deck = service.store().lyric_deck_for(account->id, lang);
        if (!deck) {
            const std::string title = default_deck_name(string_field(*card, "gloss")) + "\u30FB" + language_name(lang);
            auto made
                = service.store().create_deck(account->id, Deck { .title = title, .lyrics = true, .language = lang });
            if (!made)
                return reply_error(res, 500, "internal", made.error());
            deck = *made;
            created = true;
        }
    }

    // These checks come after the deck is chosen and apply to it whichever way it was found.
    if (deck->published)
        return reply_error(res, 403, "forbidden_published", "This deck is published in the Library");
    if (deck->media_bytes > kMaxDeckMediaBytes)
        return reply_error(res, 413, "deck_too_large", "This deck holds too much media for the desktop app");
    const std::string kind = string_field(*card, "kind");
    const std::string front = string_field(*card, "front");
    // The whole validated body is handed over along with the kind and front taken from it.
    auto added = service.store().add_card(deck->id, kind, front, *card, service.now());
    if (!added)
        return reply_error(res, 500, "internal", added.error());
    // A card that is already there is reported as a duplicate, also in a full deck.
    if (*added == CardOutcome::DeckFull)
        return reply_error(res, 409, "deck_full", "This deck is full");
    reply_json(res, 200,
        { { "deckId", deck->id }, { "deckTitle", deck->title }, { "created", created },
            { "duplicate", *added == CardOutcome::Duplicate } });
}

void analyze(Service& service, const httplib::Request& req, httplib::Response& res)
{
    auto account = service.bearer_account(req);
    if (!account)
        return reply_error(res, 401, "unauthorized", "Sign in again");
    auto body = json_body(req, res);
    if (!body)
        return;
    auto request = parse_analysis_request(*body);
    if (!request)
        return reply_error(res, 400, "invalid_request", request.error());
    const std::string key = content_key(*request);
    // Held from the lookup to the stored result. Without it two requests for the same lyrics could
    // both find nothing and both be charged; with it the second waits, finds the document and pays
    // 0. One mutex covers all keys, so new analyses run one at a time.
    std::lock_guard once(service.analysis_mutex());
    if (auto stored = service.store().analysis(key))
        return reply_json(res, 200, { { "analysis", *stored }, { "charged", 0 }, { "cached", true } });

    auto charged = service.store().charge(account->id, "lyrics_analysis", kAnalysisCost, service.now());
    if (!charged)
        return reply_error(res, 500, "internal", charged.error());
    if (*charged == ChargeOutcome::Insufficient) {
        // Read again because the balance in account dates from before the wait for the mutex, and
        // other requests may have spent tokens since.
        auto current = service.store().account_by_id(account->id);
        return reply_json(res, 402,
            { { "error", "insufficient_tokens" }, { "message", "Not enough tokens" }, { "required", kAnalysisCost },
                { "available", current ? current->token_balance : 0 } });
    }
    const auto document = analyse_lines(*request, service.japanese());
    if (auto ok = service.store().put_analysis(key, document, service.now()); !ok)
        return reply_error(res, 500, "internal", ok.error());
    reply_json(res, 200, { { "analysis", document }, { "charged", kAnalysisCost }, { "cached", false } });
}

} // namespace

void add_lyrics_routes(httplib::Server& server, Service& service)
{
    // The pattern also accepts an empty key, so such a request reaches the key check instead of
    // missing the route. Reading a stored analysis charges nothing.
    server.Get(R"(/api/v1/lyrics/analysis/([^/]*))", [&service](const httplib::Request& req, httplib::Response& res) {
        if (!service.bearer_account(req))
            return reply_error(res, 401, "unauthorized", "Sign in again");
        const std::string key = req.matches[1];
        if (!is_content_key(key))
            return reply_error(res, 400, "invalid_request", "Not a content key");
        auto document = service.store().analysis(key);
        if (!document)
            return reply_error(res, 404, "not_found", "Not analysed yet");
        reply_json(res, 200, { { "analysis", *document } });
    });
    server.Post("/api/v1/lyrics/analyze",
        [&service](const httplib::Request& req, httplib::Response& res) { analyze(service, req, res); });
    server.Get("/api/v1/lyrics/decks", [&service](const httplib::Request& req, httplib::Response& res) {
        auto account = service.bearer_account(req);
        if (!account)
            return reply_error(res, 401, "unauthorized", "Sign in again");
        nlohmann::json decks = nlohmann::json::array();
        for (const auto& deck : service.store().decks_of(account->id))
            decks.push_back(deck_json(deck));
        reply_json(res, 200, { { "decks", decks } });
    });
    server.Post("/api/v1/lyrics/cards",
        [&service](const httplib::Request& req, httplib::Response& res) { add_card(service, req, res); });
}

} // namespace devservice
