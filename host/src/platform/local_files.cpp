/*
 * Reads a whole file into memory through a LocalFiles backend: it checks the size before
 * allocating, then loops over read_at until the buffer is full or the file ends.
 */
#include "platform/local_files.h"

namespace cantora::platform {

std::expected<std::string, std::string> read_small_file(
    LocalFiles& files, std::string const& path, std::size_t max_bytes)
{
    auto file = files.open_regular(path);
    if (!file)
        return std::unexpected(file.error());
    if ((*file)->size() > max_bytes)
        return std::unexpected(std::string("the file is larger than ") + std::to_string(max_bytes / 1024) + " KiB");
    // Sized from the opening, so bytes appended later are not read and the limit still holds.
    std::string text(std::size_t((*file)->size()), '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        auto got = (*file)->read_at(filled, std::span<char>(text.data() + filled, text.size() - filled));
        if (!got)
            return std::unexpected(got.error());
        if (*got == 0)
            break; // the file shrank since it was opened
        filled += *got;
    }
    text.resize(filled);
    return text;
}

} // namespace cantora::platform
