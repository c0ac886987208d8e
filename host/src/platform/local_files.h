#pragma once
// The user's own files, read only: songs the player names and lyrics beside them or in a lyrics folder.
// Paths come from outside (a player's track URL), so only regular files are ever opened: no FIFOs,
// devices or folders, and symbolic links are followed only as far as the system allows.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cantora::platform {

// A regular file opened for reading. One owner thread.
class ReadOnlyFile {
public:
    virtual ~ReadOnlyFile() = default;
    // The size when it was opened.
    virtual std::uint64_t size() const = 0;
    // When its contents last changed, in nanoseconds since the epoch: with the path and size, which version
    // of the file this is.
    virtual std::int64_t modified_ns() const = 0;
    // Reads up to into.size() bytes at `offset`; 0 at the end of the file.
    virtual std::expected<std::size_t, std::string> read_at(std::uint64_t offset, std::span<char> into) = 0;
};

// Any thread.
class LocalFiles {
public:
    virtual ~LocalFiles() = default;
    // Fails with a sentence a person can read: missing, not a regular file, no permission, a symbolic
    // link loop.
    virtual std::expected<std::unique_ptr<ReadOnlyFile>, std::string> open_regular(std::string const& path) = 0;
    // Names of the entries of a folder, at most `limit` of them, in no particular order.
    virtual std::expected<std::vector<std::string>, std::string> list_folder(std::string const& path, std::size_t limit)
        = 0;
    virtual bool is_folder(std::string const& path) = 0;
    virtual std::optional<std::string> home_folder() = 0;
};

// The whole file as text when it is at most `max_bytes` long.
std::expected<std::string, std::string> read_small_file(
    LocalFiles& files, std::string const& path, std::size_t max_bytes);

} // namespace cantora::platform
