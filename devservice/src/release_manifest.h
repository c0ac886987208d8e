#pragma once
// GET /api/v1/cantora/latest.json, as the service and the release server both answer it: the manifest file as
// it stands, or 204 (no update) when there is none. Handlers run on httplib's workers and only read the file.
#include <filesystem>
#include <string>

namespace httplib {
struct Response;
}

namespace devservice {

// With a non-empty `base_url`, every "{{base_url}}" in the file becomes it, so a manifest can name archives
// without knowing the port.
void reply_release_manifest(
    httplib::Response& res, const std::filesystem::path& manifest, const std::string& base_url = {});

} // namespace devservice
