#pragma once
// HTML of the stand-in pages a person opens in a browser. Pure functions; every outside text is escaped here.
#include <string>
#include <utility>
#include <vector>

namespace devservice {

using Hidden = std::vector<std::pair<std::string, std::string>>;

std::string page(const std::string& title, const std::string& body_html);
std::string hidden_fields(const Hidden& fields);
std::string error_line(const std::string& message);

} // namespace devservice
