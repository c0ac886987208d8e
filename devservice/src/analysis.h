#pragma once
// Analysis documents: the content key they are filed under, request checks, and the stand-in analyser.
// Pure functions, any thread.
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

// A mechanical analysis: words, blanks and symbols, with placeholder translation and romanisation.
nlohmann::json stand_in_analysis(const AnalysisRequest& request);

}  // namespace devservice
