/*
 * Converts legacy-encoded text to UTF-8 in two steps: uchardet guesses the charset from the bytes,
 * then iconv converts them strictly. A failed guess or conversion gives nullopt rather than partly
 * converted text.
 */
#include "platform/linux/uchardet_charsets.h"
#include "base/utf8.h"
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <uchardet.h>

namespace cantora::platform::linux_backend {

namespace {

std::optional<std::string> detected_charset(std::string_view bytes)
{
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0)
        return std::nullopt;
    // Ends the input so that the detector settles on a result before it is asked for the name.
    uchardet_data_end(detector.get());
    char const* name = uchardet_get_charset(detector.get());
    if (!name || !*name)
        return std::nullopt;
    return std::string(name);
}

std::optional<std::string> converted(std::string_view bytes, std::string const& charset)
{
    iconv_t converter = iconv_open("UTF-8", charset.c_str());
    if (converter == iconv_t(-1))
        return std::nullopt;
    // Four output bytes per input byte plus 16 spare: 3 bytes get 28. Running out counts as a
    // failed conversion.
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* to = out.data();
    std::size_t to_left = out.size();
    auto result = iconv(converter, &in, &in_left, &to, &to_left);
    iconv_close(converter);
    if (result == std::size_t(-1) || in_left != 0)
        return std::nullopt; // not that encoding after all
    out.resize(out.size() - to_left);
    // Output that make_valid_utf8 would alter is rejected, not repaired.
    if (make_valid_utf8(out) != out)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<std::string> UchardetCharsets::to_utf8(std::string_view bytes)
{
    auto charset = detected_charset(bytes);
    // ASCII and UTF-8 need no legacy conversion, so they also give nullopt.
    if (!charset || *charset == "ASCII" || *charset == "UTF-8")
        return std::nullopt;
    return converted(bytes, *charset);
}

} // namespace cantora::platform::linux_backend
