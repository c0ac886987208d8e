/*
 * Turns a gzip-compressed tar held in memory into files below a given folder, one member at a time
 * through libarchive. unpack_archive() checks a member's header before it creates anything for it,
 * member_path() turns the name into a relative path and write_member() streams the contents.
 * `total` runs on from file to file, so the byte limit covers the archive as a whole. The first
 * refusal ends the work and leaves what was already written in place.
 */
#include "platform/linux/archive_unpack.h"
#include <archive.h>
#include <archive_entry.h>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cantora::platform::linux_backend {

namespace fs = std::filesystem;

namespace {

struct ArchiveDeleter {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

struct FdCloser {
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string size_text(std::uint64_t bytes)
{
    // 536870912 reads "512 MiB", while 1000, not being a whole number of MiB, reads "1000 bytes".
    return bytes % (1024 * 1024) == 0 ? std::to_string(bytes / (1024 * 1024)) + " MiB"
                                      : std::to_string(bytes) + " bytes";
}

// The member's path below the target folder: no absolute paths, no "..", "." parts dropped. An empty
// path is the folder itself.
std::expected<fs::path, std::string> member_path(char const* name)
{
    if (!name)
        return std::unexpected(std::string("a member has no readable name"));
    std::string_view text = name;
    if (text.starts_with('/'))
        return std::unexpected("the member " + std::string(text) + " has an absolute path");
    fs::path out;
    // "./bin//app" splits into ".", "bin", an empty part and "app", which gives "bin/app".
    while (!text.empty()) {
        auto slash = text.find('/');
        auto part = text.substr(0, slash);
        // Refused even where the path would end up inside again, as in "a/../b".
        if (part == "..")
            return std::unexpected("the member " + std::string(name) + " points outside the installation");
        if (!part.empty() && part != ".")
            out /= std::string(part);
        if (slash == text.npos)
            break;
        text.remove_prefix(slash + 1);
    }
    return out;
}

char const* kind_name(mode_t type)
{
    switch (type) {
    case AE_IFLNK:
        return "a symbolic link";
    case AE_IFCHR:
        return "a character device";
    case AE_IFBLK:
        return "a block device";
    case AE_IFIFO:
        return "a FIFO";
    case AE_IFSOCK:
        return "a socket";
    default:
        return "not a regular file or folder";
    }
}

constexpr mode_t kPermissionBits = 0777; // setuid, setgid and sticky never come along

std::expected<void, std::string> write_member(
    archive* reader, fs::path const& path, mode_t mode, std::uint64_t& total, UnpackLimits const& limits)
{
    // O_EXCL fails when the name exists, so a file listed twice is an error instead of an
    // overwrite, and an existing link is not written through. The file stays private to the owner
    // until its contents are complete.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::unexpected("cannot create " + path.filename().string() + ": " + std::strerror(errno));
    FdCloser closer { fd };
    char buffer[64 * 1024];
    for (;;) {
        la_ssize_t n = archive_read_data(reader, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0)
            return std::unexpected(std::string("the archive is damaged: ") + archive_error_string(reader));
        // Counts the bytes really unpacked, whatever size the header gave, and checks them before
        // they are written, so no more than the limit reaches the disk.
        total += std::uint64_t(n);
        if (total > limits.total_bytes)
            return std::unexpected("the archive unpacks to more than " + size_text(limits.total_bytes));
        // write() may take only a part: if 40000 of 65536 bytes go out, the next round sends the
        // other 25536 from offset 40000.
        for (la_ssize_t written = 0; written < n;) {
            auto w = ::write(fd, buffer + written, std::size_t(n - written));
            if (w <= 0)
                return std::unexpected("cannot write " + path.filename().string() + ": " + std::strerror(errno));
            written += w;
        }
    }
    // Unlike the mode given to open(), fchmod is not narrowed by the umask.
    if (::fchmod(fd, mode & kPermissionBits) != 0)
        return std::unexpected("cannot set the permissions of " + path.filename().string());
    return {};
}

} // namespace

std::expected<void, std::string> unpack_archive(
    std::string_view archive, fs::path const& into, UnpackLimits const& limits)
{
    std::unique_ptr<struct archive, ArchiveDeleter> reader(archive_read_new());
    if (!reader)
        return std::unexpected(std::string("cannot start unpacking"));
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    // libarchive reads straight from the caller's memory, which therefore has to stay valid until
    // the unpacking ends.
    if (archive_read_open_memory(reader.get(), archive.data(), archive.size()) != ARCHIVE_OK)
        return std::unexpected(std::string("not a .tar.gz archive: ") + archive_error_string(reader.get()));

    std::uint64_t total = 0;
    std::size_t entries = 0;
    // Folder permissions are set last, so that a read-only folder still receives its files.
    std::vector<std::pair<fs::path, mode_t>> folders;
    for (;;) {
        archive_entry* entry = nullptr;
        int read = archive_read_next_header(reader.get(), &entry);
        if (read == ARCHIVE_EOF)
            break;
        if (read != ARCHIVE_OK)
            return std::unexpected(std::string("the archive is damaged: ") + archive_error_string(reader.get()));
        // Folders count too. With a limit of 10000 the 10001st member is refused.
        if (++entries > limits.entries)
            return std::unexpected("the archive holds more than " + std::to_string(limits.entries) + " members");
        // Has to come before `name` is built below: it turns away a null pathname, from which a
        // std::string must not be made.
        auto relative = member_path(archive_entry_pathname(entry));
        if (!relative)
            return std::unexpected(relative.error());
        std::string name = archive_entry_pathname(entry);
        // Asked separately because a hard link can carry the type of a regular file and would pass
        // the type check below.
        if (archive_entry_hardlink(entry))
            return std::unexpected("the member " + name + " is a hard link");
        mode_t type = archive_entry_filetype(entry);
        mode_t mode = archive_entry_perm(entry);
        fs::path target = into / *relative;
        std::error_code error;
        if (type == AE_IFDIR) {
            fs::create_directories(target, error);
            if (error)
                return std::unexpected("cannot create the folder " + name + ": " + error.message());
            // A member called "./" also ends here: its relative path is empty, so its mode applies
            // to the target folder itself.
            folders.emplace_back(target, mode);
            continue;
        }
        if (type != AE_IFREG)
            return std::unexpected("the member " + name + " is " + kind_name(type));
        if (relative->empty())
            return std::unexpected("the member " + name + " has no name");
        if (archive_entry_sparse_count(entry) > 0)
            return std::unexpected("the member " + name + " is a sparse file");
        // Refuses on the declared size before the file is created. The size may be unset, so
        // write_member() still counts for itself.
        if (archive_entry_size_is_set(entry) && total + std::uint64_t(archive_entry_size(entry)) > limits.total_bytes)
            return std::unexpected("the archive unpacks to more than " + size_text(limits.total_bytes));
        // An archive may hold a file without listing its folder. Such folders are not in `folders`
        // and keep their default permissions.
        fs::create_directories(target.parent_path(), error);
        if (error)
            return std::unexpected("cannot create the folder for " + name + ": " + error.message());
        if (auto written = write_member(reader.get(), target, mode, total, limits); !written)
            return std::unexpected(written.error());
    }
    // Goes backwards so that a folder listed after its parent is done before it. The owner always
    // keeps full access, which removing the contents later needs: 0555 becomes 0755.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        ::chmod(it->first.c_str(), (it->second & kPermissionBits) | S_IRWXU);
    return {};
}

} // namespace cantora::platform::linux_backend
