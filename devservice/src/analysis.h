#pragma once
// Analysis documents: the content key they are filed under, request checks, and the development analyser.
// Pure functions apart from MeCab's parsing, any thread.
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "mecab_tagger.h"

namespace devservice {

struct AnalysisRequest {
    std::string lang;
    std::string gloss;
    std::vector<std::string> lines;
};

// SHA-256 of the compact JSON {"v":1,"lang":..,"gloss":..,"lines":[..]}, as the app computes it.
std::string content_key(const AnalysisRequest& request);
bool is_content_key(const std::string& text);

std::expected<AnalysisRequest, std::string> parse_analysis_request(const nlohmann::json& body);
// Reads lang, gloss and the line texts out of a stored analysis document (seed files).
std::expected<AnalysisRequest, std::string> request_of_document(const nlohmann::json& document);

// The development analyser: Japanese through MeCab (`japanese` may be null, when MeCab could not start, and then
// Japanese is cut like other languages), Korean romanised by the Revised Romanization, other languages cut into
// runs of words, blanks and symbols. Meanings, translations and marks are left to the real service.
nlohmann::json analyse_lines(const AnalysisRequest& request, const MecabTagger* japanese);

// Words, blanks and symbols, each one token; a line never fails to be cut this way.
nlohmann::json script_run_tokens(const std::string& text);

} // namespace devservice
