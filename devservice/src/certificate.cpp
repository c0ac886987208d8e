/*
 * Keeps a self-signed TLS certificate and its private key as two PEM files, reusing them until the
 * certificate nears its end. Otherwise it generates a key, builds and signs a certificate with it,
 * and writes the key file and then the certificate file. OpenSSL objects and open files are held
 * by unique_ptr, so early returns release them, and OpenSSL failures are turned into text from its
 * error queue.
 */
#include "certificate.h"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace devservice {

namespace {

constexpr long kValiditySeconds = 365L * 24 * 3600;
constexpr long kRenewBeforeSeconds = 24L * 3600;

// The free function is a template argument, so the deleter carries no state of its own.
template <typename T, void (*Free)(T*)> struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;

// The result of fclose is lost here, which is why write_pem flushes and checks before closing.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::string openssl_error(const std::string& what)
{
    char text[256] = "";
    // Takes the oldest entry off OpenSSL's error queue, which is usually the root cause.
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return what + ": " + text;
}

// A certificate in the folder that stays valid for at least another day.
bool still_valid(const std::filesystem::path& file)
{
    File in(std::fopen(file.c_str(), "rb"));
    if (!in)
        return false;
    Certificate certificate(PEM_read_X509(in.get(), nullptr, nullptr, nullptr));
    if (!certificate)
        return false;
    time_t soon = time(nullptr) + kRenewBeforeSeconds;
    // X509_cmp_time gives 0 for a time it cannot read, so that counts as not valid too. A
    // certificate with 23 hours left is replaced, one with 25 hours left is kept.
    return X509_cmp_time(X509_get0_notAfter(certificate.get()), &soon) > 0;
}

bool add_extension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject because it signs itself. The "hash"
    // value of the subject key identifier is computed from the subject's public key, so that key
    // must be set before this runs.
    X509V3_set_ctx(&ctx, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!extension)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext adds a copy, so this one is freed whether or not adding worked.
    X509_EXTENSION_free(extension);
    return added;
}

std::expected<Certificate, std::string> make_certificate(EVP_PKEY* key)
{
    Certificate certificate(X509_new());
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    if (!certificate || X509_set_version(certificate.get(), 2) != 1)
        return std::unexpected(openssl_error("X509_new"));
    std::unique_ptr<BIGNUM, Freer<BIGNUM, BN_free>> serial(BN_new());
    // A random serial lets clients tell a renewed certificate from the last one, as both carry the
    // same issuer name.
    if (!serial || BN_rand(serial.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1
        || !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())))
        return std::unexpected(openssl_error("serial number"));
    // Starting an hour in the past keeps a client with a slightly slow clock from finding it not
    // yet valid.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValiditySeconds);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(
        name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Cantora development service"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // An issuer equal to the subject is what marks the certificate as self-issued.
    X509_set_issuer_name(certificate.get(), name);
    if (X509_set_pubkey(certificate.get(), key) != 1)
        return std::unexpected(openssl_error("public key"));
    const std::pair<int, const char*> extensions[] = {
        { NID_basic_constraints, "critical,CA:FALSE" },
        { NID_key_usage, "critical,digitalSignature" },
        { NID_ext_key_usage, "serverAuth" },
        { NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost" },
        { NID_subject_key_identifier, "hash" },
    };
    for (const auto& [nid, value] : extensions)
        if (!add_extension(certificate.get(), nid, value))
            return std::unexpected(openssl_error(value));
    // Signing comes last because the signature covers the fields and extensions set above. The
    // call returns the signature's size, so 0 is the failure.
    if (X509_sign(certificate.get(), key, EVP_sha256()) == 0)
        return std::unexpected(openssl_error("signing"));
    return certificate;
}

// Writes through a temporary file and a rename, so a half-written file never takes the place of a good one.
template <typename Write>
std::expected<void, std::string> write_pem(const std::filesystem::path& file, mode_t mode, Write write)
{
    // The temporary name sits in the same folder, as a rename cannot cross file systems.
    const auto temporary = std::filesystem::path(file.string() + ".new");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return std::unexpected("cannot write " + temporary.string());
    File out(fdopen(fd, "wb"));
    // Until fdopen succeeds the descriptor has no owner, so it is closed by hand here.
    if (!out) {
        ::close(fd);
        return std::unexpected("cannot write " + temporary.string());
    }
    const bool written = write(out.get()) == 1;
    // Output is buffered, so a full disk may show up only at the flush. Either failure returns
    // before the rename and leaves the old file in place.
    if (std::fflush(out.get()) != 0 || !written)
        return std::unexpected("cannot write " + temporary.string());
    // Closes the file before the rename gives it its final name.
    out.reset();
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec)
        return std::unexpected("cannot write " + file.string() + ": " + ec.message());
    return {};
}

} // namespace

std::expected<CertificateFiles, std::string> ensure_release_certificate(const std::filesystem::path& data_dir)
{
    const CertificateFiles files { data_dir / "release-cert.pem", data_dir / "release-key.pem" };
    std::error_code ec;
    // Both files are needed: a certificate cannot be served without its private key.
    if (std::filesystem::exists(files.key, ec) && still_valid(files.certificate))
        return files;

    Key key(EVP_EC_gen("P-256"));
    if (!key)
        return std::unexpected(openssl_error("key generation"));
    auto certificate = make_certificate(key.get());
    if (!certificate)
        return std::unexpected(certificate.error());
    if (auto ok = write_pem(files.key, 0600,
            [&](FILE* out) { return PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
        !ok)
        return std::unexpected(ok.error());
    if (auto ok
        = write_pem(files.certificate, 0644, [&](FILE* out) { return PEM_write_X509(out, certificate->get()); });
        !ok)
        return std::unexpected(ok.error());
    return files;
}

} // namespace devservice
