/*
 * Turns the argument list into an Options value, or into the text of the first error met. Defaults
 * that depend on the environment or the build are filled in before the arguments are read, so an
 * argument overrides them, and a repeated option keeps its last value. The release folder is
 * settled after the loop because it depends on the final data folder.
 */
#include "options.h"

#include <charconv>

#include "publish_challenges.h"

namespace devservice {

std::string usage_text()
{
    // The defaults named here (8787, 900) are written out by hand and must be changed together
    // with those in Options.
    return "usage: cantora-devservice [--port N] [--data DIR] [--lrclib-fixtures DIR] [--seed DIR]\n"
           "                          [--lrclib-pow-target HEX]\n"
           "                          [--access-ttl SECONDS] [--no-apple] [--release-port N] [--release-dir DIR]\n"
           "  --port N              port on 127.0.0.1 (default 8787; 0 picks a free one)\n"
           "  --data DIR            folder of the SQLite file (default $XDG_DATA_HOME/cantora-devservice)\n"
           "  --lrclib-fixtures DIR serve LRCLIB-shaped /lrclib/get and /lrclib/search from *.json records\n"
           "  --lrclib-pow-target HEX  target of the LRCLIB publish challenge, 64 hex digits (default 00ff…ff)\n"
           "  --seed DIR            folder whose analyses/*.json documents are stored at start\n"
           "  --access-ttl SECONDS  lifetime of access tokens (default 900)\n"
           "  --no-apple            answer /config with Apple sign-in turned off\n"
           "  --release-port N      also serve release manifests and archives over HTTPS on this port (0 picks one),\n"
           "                        with a certificate made in the data folder\n"
           "  --release-dir DIR     folder of latest.json and the archives (default <data>/releases)\n"
           "environment: CANTORA_DEV_EMAIL, CANTORA_DEV_PASSWORD (seeded account), CANTORA_DEVSERVICE_SIGNING_KEY\n";
}

static std::optional<int64_t> number_of(const std::string& text)
{
    int64_t value = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be one number: "80a" stops at the "a" and is refused, as are an empty
    // text, a leading "+" and a value outside int64_t.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

static std::filesystem::path default_data_dir(const std::map<std::string, std::string>& env)
{
    // An empty variable counts as unset. With XDG_DATA_HOME=/x the result is
    // /x/cantora-devservice, with only HOME=/h it is /h/.local/share/cantora-devservice, and with
    // neither it lies under the working directory.
    if (auto it = env.find("XDG_DATA_HOME"); it != env.end() && !it->second.empty())
        return std::filesystem::path(it->second) / "cantora-devservice";
    if (auto it = env.find("HOME"); it != env.end() && !it->second.empty())
        return std::filesystem::path(it->second) / ".local/share/cantora-devservice";
    return std::filesystem::current_path() / ".cantora-devservice";
}

std::expected<Options, std::string> parse_options(
    const std::vector<std::string>& args, const std::map<std::string, std::string>& env)
{
    Options options;
    options.data_dir = default_data_dir(env);
    options.seed_dir = CANTORA_DEVSERVICE_SEED_DIR;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i on to the value, so the loop's own ++i then steps past it; call it once per
        // option. `arg` refers to the element and not to the index, so it still names the option
        // in later error texts.
        auto value = [&]() -> std::expected<std::string, std::string> {
            if (i + 1 >= args.size())
                return std::unexpected(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad option behind --help is still an error.
            options.help = true;
        } else if (arg == "--no-apple") {
            options.apple_sign_in = false;
        } else if (arg == "--port" || arg == "--access-ttl" || arg == "--release-port") {
            auto text = value();
            if (!text)
                return std::unexpected(text.error());
            auto number = number_of(*text);
            if (arg == "--port" || arg == "--release-port") {
                // The range is checked on the 64-bit value, before the cast to int could change
                // it. 0 is allowed and means any free port.
                if (!number || *number < 0 || *number > 65535)
                    return std::unexpected(arg + " must be 0 to 65535");
                if (arg == "--port")
                    options.port = static_cast<int>(*number);
                else
                    options.release_port = static_cast<int>(*number);
            } else {
                if (!number || *number < 1)
                    return std::unexpected("--access-ttl must be a positive number of seconds");
                options.access_ttl_seconds = *number;
            }
        } else if (arg == "--lrclib-pow-target") {
            auto text = value();
            if (!text)
                return std::unexpected(text.error());
            // Parsed only to check it; Options keeps the hex text.
            if (!parse_pow_target(*text))
                return std::unexpected("--lrclib-pow-target must be 64 hex digits");
            options.lrclib_pow_target = *text;
        } else if (arg == "--data" || arg == "--lrclib-fixtures" || arg == "--seed" || arg == "--release-dir") {
            auto text = value();
            if (!text)
                return std::unexpected(text.error());
            if (text->empty())
                return std::unexpected(arg + " needs a folder");
            // The last branch is --lrclib-fixtures by elimination, so a further folder option
            // added to the condition above needs a branch of its own here.
            if (arg == "--data")
                options.data_dir = *text;
            else if (arg == "--seed")
                options.seed_dir = *text;
            else if (arg == "--release-dir")
                options.release_dir = *text;
            else
                options.lrclib_fixtures = std::filesystem::path(*text);
        } else {
            return std::unexpected("unknown option " + arg);
        }
    }
    // Done last so that --data counts wherever it stands: "--data /d" alone gives /d/releases.
    if (options.release_dir.empty())
        options.release_dir = options.data_dir / "releases";
    return options;
}

} // namespace devservice
