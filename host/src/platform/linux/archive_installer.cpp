/*
 * Replaces the installed program's folder with one unpacked from a release archive, and clears
 * scratch folders that earlier installs left. Both operations hold m_mutex and start from
 * find_installation(), which insists on the marker file. install() unpacks into a sibling folder,
 * checks the result and exchanges the two names. Scratch then deletes whatever lies under the
 * scratch name: the new files after a failure, the old ones after a success.
 */
#include "platform/linux/archive_installer.h"
#include "platform/linux/archive_unpack.h"
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdio.h>
#include <unistd.h>
#include <vector>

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

struct Installation {
    fs::path executable;
    fs::path folder;
};

std::expected<Installation, std::string> find_installation(std::string const& executable_path)
{
    std::error_code error;
    // Resolves symbolic links, so a program started through a link still leads to the folder that
    // really holds it.
    fs::path executable = fs::weakly_canonical(executable_path, error);
    if (error)
        return std::unexpected("cannot find the installed program: " + error.message());
    fs::path folder = executable.parent_path();
    if (!fs::exists(folder / kInstallationMarker))
        return std::unexpected("this copy of Cantora was not installed from a release archive: " + folder.string());
    return Installation { executable, folder };
}

// Scratch names beside the folder: ".<folder>.new-XXXXXX" (and ".download-" from earlier versions).
std::string scratch_prefix(fs::path const& folder, char const* kind)
{
    return "." + folder.filename().string() + "." + kind + "-";
}

std::string marker_version(fs::path const& marker)
{
    std::ifstream in(marker);
    std::stringstream text;
    text << in.rdbuf();
    std::string version = text.str();
    // A marker holding "1.4.0" and a newline has to equal the plain version "1.4.0". A file that
    // cannot be read gives an empty text.
    while (!version.empty() && std::isspace(static_cast<unsigned char>(version.back())))
        version.pop_back();
    return version;
}

} // namespace

ArchiveInstaller::ArchiveInstaller(std::string executable, UnpackLimits limits)
    : m_executable(std::move(executable))
    , m_limits(limits)
{
}

std::expected<void, std::string> ArchiveInstaller::install(std::string_view archive, std::string_view version)
{
    std::lock_guard lock(m_mutex);
    auto installation = find_installation(m_executable);
    if (!installation)
        return std::unexpected(installation.error());
    auto const& [executable, folder] = *installation;

    // A sibling shares the parent directory, as a rename cannot cross file systems. For
    // /opt/cantora the template is "/opt/.cantora.new-XXXXXX", whose X's mkdtemp replaces in
    // place.
    std::string unpack_template = (folder.parent_path() / (scratch_prefix(folder, "new") + "XXXXXX")).string();
    if (!mkdtemp(unpack_template.data()))
        return std::unexpected("cannot create a folder next to " + folder.string());
    Scratch unpacked { unpack_template };
    fs::path fresh = unpack_template;
    if (auto done = unpack_archive(archive, fresh, m_limits); !done)
        return std::unexpected("the archive was refused: " + done.error());

    fs::path fresh_program = fresh / executable.filename();
    fs::path fresh_marker = fresh / kInstallationMarker;
    // The program must have the same file name as the installed one, or the path it is started by
    // would lead nowhere after the swap.
    if (!fs::is_regular_file(fresh_marker) || !fs::is_regular_file(fresh_program)
        || access(fresh_program.c_str(), X_OK) != 0)
        return std::unexpected("the archive does not hold an installation of Cantora");
    if (auto held = marker_version(fresh_marker); held != version)
        return std::unexpected("the archive was refused: it holds version " + held + ", not " + std::string(version));

    std::error_code error;
    // mkdtemp makes its folder private to the owner, so the installed folder's permissions are
    // carried over before the swap; otherwise other users could lose access to the program.
    fs::permissions(fresh, fs::status(folder).permissions(), error);
    // One atomic swap: the folder's name holds either every old file or every new one.
    if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) != 0)
        return std::unexpected("cannot replace " + folder.string() + ": " + std::string(std::strerror(errno)));
    // `unpacked` now names the old files, which go when it does.
    return {};
}

void ArchiveInstaller::remove_leftovers()
{
    std::lock_guard lock(m_mutex);
    auto installation = find_installation(m_executable);
    if (!installation)
        return;
    auto const& folder = installation->folder;
    std::string const prefixes[] = { scratch_prefix(folder, "new"), scratch_prefix(folder, "download") };
    std::vector<fs::path> leftovers;
    std::error_code error;
    for (auto const& entry : fs::directory_iterator(folder.parent_path(), error)) {
        auto name = entry.path().filename().string();
        // The exact length spares longer names that merely share the prefix: ".cantora.new-" has
        // 13 characters, so only names of 19 match.
        for (auto const& prefix : prefixes)
            if (name.starts_with(prefix) && name.size() == prefix.size() + 6) // mkstemp's six characters
                leftovers.push_back(entry.path());
    }
    // Deleted after the walk, so the directory does not change under the iterator. If the parent
    // could not be listed, the list is empty and nothing happens.
    for (auto const& path : leftovers) {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
}

} // namespace cantora::platform::linux_backend
