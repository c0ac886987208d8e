#include "platform/linux/archive_installer.h"
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <stdio.h>
#include <unistd.h>

namespace cantora::platform::linux_backend {

namespace fs = std::filesystem;

namespace {

// Removes a scratch path when the install leaves early.
struct Scratch {
    fs::path path;
    ~Scratch()
    {
        if (!path.empty()) {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    }
};

} // namespace

ArchiveInstaller::ArchiveInstaller(std::string executable)
    : m_executable(std::move(executable))
{
}

std::expected<void, std::string> ArchiveInstaller::install(std::string_view archive)
{
    std::error_code error;
    fs::path executable = fs::weakly_canonical(m_executable, error);
    if (error)
        return std::unexpected("cannot find the installed program: " + error.message());
    fs::path folder = executable.parent_path();
    if (!fs::exists(folder / kInstallationMarker))
        return std::unexpected("this copy of Cantora was not installed from a release archive: " + folder.string());
    fs::path parent = folder.parent_path();
    std::string stem = "." + folder.filename().string();

    std::string archive_template = (parent / (stem + ".download-XXXXXX")).string();
    int fd = mkstemp(archive_template.data());
    if (fd < 0)
        return std::unexpected("cannot write next to " + folder.string());
    Scratch archive_file { archive_template };
    std::size_t written = 0;
    while (written < archive.size()) {
        auto n = ::write(fd, archive.data() + written, archive.size() - written);
        if (n <= 0) {
            ::close(fd);
            return std::unexpected("cannot write the downloaded archive");
        }
        written += std::size_t(n);
    }
    ::close(fd);

    std::string unpack_template = (parent / (stem + ".new-XXXXXX")).string();
    if (!mkdtemp(unpack_template.data()))
        return std::unexpected("cannot create a folder next to " + folder.string());
    Scratch unpacked { unpack_template };

    char const* argv[]
        = { "tar", "-xzf", archive_template.c_str(), "-C", unpack_template.c_str(), "--no-same-owner", nullptr };
    int status = 0;
    gchar* errors = nullptr;
    GError* spawn_error = nullptr;
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
            GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr, nullptr, &errors, &status,
            &spawn_error)) {
        std::string text = spawn_error ? spawn_error->message : "tar did not start";
        g_clear_error(&spawn_error);
        return std::unexpected("cannot unpack the archive: " + text);
    }
    std::string tar_errors = errors ? errors : "";
    g_free(errors);
    if (!g_spawn_check_wait_status(status, nullptr))
        return std::unexpected("cannot unpack the archive: " + tar_errors);

    fs::path fresh = unpack_template;
    fs::path fresh_program = fresh / executable.filename();
    if (!fs::exists(fresh / kInstallationMarker) || !fs::is_regular_file(fresh_program)
        || access(fresh_program.c_str(), X_OK) != 0)
        return std::unexpected("the archive does not hold an installation of Cantora");

    fs::permissions(fresh, fs::status(folder).permissions(), error);
    // One atomic swap: the folder's name holds either every old file or every new one.
    if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) != 0)
        return std::unexpected("cannot replace " + folder.string() + ": " + std::string(g_strerror(errno)));
    // `unpacked` now names the old files, which go when it does.
    return {};
}

} // namespace cantora::platform::linux_backend
