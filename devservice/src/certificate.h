#pragma once
// The release server's own TLS certificate: self-signed for 127.0.0.1 and localhost, kept in the data folder.
// Main thread, before the release server starts.
#include <expected>
#include <filesystem>
#include <string>

namespace devservice {

struct CertificateFiles {
    std::filesystem::path certificate; // PEM; a test setting of the host names this file to trust it
    std::filesystem::path key;         // PEM private key, readable only by this user
};

// Reuses the folder's certificate while it is valid for another day; otherwise makes a new P-256 key and a
// certificate valid for a year (subjectAltName IP:127.0.0.1 and DNS:localhost, server authentication only).
std::expected<CertificateFiles, std::string> ensure_release_certificate(const std::filesystem::path& data_dir);

} // namespace devservice
