/*
 * Answers with the manifest read afresh from disk on each request, so an edited file is served
 * without a restart.
 */
#include "release_manifest.h"

#include <fstream>
#include <httplib.h>
#include <sstream>

namespace devservice {

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
    // again without end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

void reply_release_manifest(httplib::Response& res, const std::filesystem::path& manifest, const std::string& base_url)
{
    std::ifstream file(manifest, std::ios::binary);
    if (!file) {
        res.status = 204;
        return;
    }
    std::ostringstream text;
    text << file.rdbuf();
    res.status = 200;
    res.set_content(base_url.empty() ? text.str() : replaced(text.str(), "{{base_url}}", base_url), "application/json");
}

} // namespace devservice
