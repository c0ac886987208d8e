#pragma once
// Local files through POSIX calls. Any thread: no state.
#include "platform/local_files.h"

namespace cantora::platform::linux_backend {

class PosixLocalFiles final : public LocalFiles {
public:
    std::expected<std::unique_ptr<ReadOnlyFile>, std::string> open_regular(std::string const& path) override;
    std::expected<std::vector<std::string>, std::string> list_folder(
        std::string const& path, std::size_t limit) override;
    bool is_folder(std::string const& path) override;
    std::optional<std::string> home_folder() override;
};

// A file of this module around a descriptor it then owns; null when that is no regular file.
std::unique_ptr<ReadOnlyFile> adopt_regular_file(int fd);

// The descriptor behind a file this module opened, -1 for any other file.
int descriptor_of(ReadOnlyFile const& file);

} // namespace cantora::platform::linux_backend
