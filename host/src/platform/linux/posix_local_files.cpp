/*
 * Opens, reads and lists local files, turning errno values into short messages for the caller.
 * Paths are opened first and checked through the descriptor, so the checks describe the very file
 * that was opened. A regular file then lives in a PosixFile, which owns the descriptor and closes
 * it; adopt_regular_file builds the same object from a descriptor opened elsewhere.
 */
#include "platform/linux/posix_local_files.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cantora::platform::linux_backend {

namespace {

std::string open_failure(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "the file does not exist";
    case EACCES:
    case EPERM:
        return "no permission to read the file";
    case ELOOP:
        return "too many symbolic links";
    case ENAMETOOLONG:
        return "the path is too long";
    default:
        return std::string("the file cannot be opened: ") + std::strerror(error);
    }
}

// Owns one descriptor of a regular file.
class PosixFile final : public ReadOnlyFile {
public:
    // Size and modification time are those at opening; later changes to the file do not show in
    // them.
    PosixFile(int fd, std::uint64_t size, std::int64_t modified_ns)
        : m_fd(fd)
        , m_size(size)
        , m_modified_ns(modified_ns)
    {
    }
    ~PosixFile() override { ::close(m_fd); }
    PosixFile(PosixFile const&) = delete;
    PosixFile& operator=(PosixFile const&) = delete;

    std::uint64_t size() const override { return m_size; }
    std::int64_t modified_ns() const override { return m_modified_ns; }
    int descriptor() const { return m_fd; }
    // pread leaves the descriptor's file position alone, so reads do not depend on each other. The
    // count may be less than asked for, and 0 for a non-empty buffer means the end of the file;
    // only an interrupted call is repeated.
    std::expected<std::size_t, std::string> read_at(std::uint64_t offset, std::span<char> into) override
    {
        for (;;) {
            auto got = ::pread(m_fd, into.data(), into.size(), off_t(offset));
            if (got >= 0)
                return std::size_t(got);
            if (errno != EINTR)
                return std::unexpected(std::string("the file cannot be read: ") + std::strerror(errno));
        }
    }

private:
    int m_fd;
    std::uint64_t m_size;
    std::int64_t m_modified_ns;
};

std::int64_t modified_ns(struct stat const& info)
{
    // Seconds are widened before multiplying: 1 s and 500,000,000 ns give 1,500,000,000.
    return std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

} // namespace

std::expected<std::unique_ptr<ReadOnlyFile>, std::string> PosixLocalFiles::open_regular(std::string const& path)
{
    // c_str() would end at an embedded zero byte and open a different, shorter path.
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::unexpected(std::string("the path is not valid"));
    // Non-blocking, so a FIFO's open cannot hang; the kernel bounds symbolic link resolution (ELOOP).
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::unexpected(open_failure(errno));
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        // Saved first because close may overwrite errno.
        int error = errno;
        ::close(fd);
        return std::unexpected(open_failure(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::unexpected(std::string(S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file"));
    }
    // Reads of a regular file never block on O_NONBLOCK, but clear it anyway.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<PosixFile>(fd, std::uint64_t(info.st_size), modified_ns(info));
}

// On null the descriptor has not been closed and still belongs to the caller.
std::unique_ptr<ReadOnlyFile> adopt_regular_file(int fd)
{
    struct stat info { };
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    return std::make_unique<PosixFile>(fd, std::uint64_t(info.st_size), modified_ns(info));
}

int descriptor_of(ReadOnlyFile const& file)
{
    auto const* posix = dynamic_cast<PosixFile const*>(&file);
    return posix ? posix->descriptor() : -1;
}

std::expected<std::vector<std::string>, std::string> PosixLocalFiles::list_folder(
    std::string const& path, std::size_t limit)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::unexpected(std::string("the path is not valid"));
    // O_DIRECTORY makes the open fail with ENOTDIR for anything but a folder.
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::unexpected(errno == ENOTDIR ? std::string("not a folder") : open_failure(errno));
    // From here the stream owns the descriptor and closedir closes it; only a failed fdopendir
    // leaves it to be closed by hand.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::unexpected(std::string("the folder cannot be read"));
    }
    std::vector<std::string> names;
    // The limit counts returned names, not "." and "..", and a limit of 0 gives an empty list.
    // Names come in the directory's own order, unsorted.
    while (names.size() < limit) {
        dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

bool PosixLocalFiles::is_folder(std::string const& path)
{
    struct stat info { };
    // stat follows symbolic links, so a link to a folder counts; a failed lookup gives false.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string> PosixLocalFiles::home_folder()
{
    // A relative or empty HOME is treated as unset.
    if (char const* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home);
    return std::nullopt;
}

} // namespace cantora::platform::linux_backend
