// cantora-devservice: the local development instance of the Vocabrie service.
#include <sodium.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <thread>

#include "bootstrap.h"
#include "certificate.h"
#include "release_server.h"
#include "service.h"

// POSIX leaves it to the program to declare this null-terminated array of NAME=value strings.
extern char** environ;

namespace {

devservice::Environment read_environment()
{
    devservice::Environment env;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text(*entry);
        // Only the first '=' separates name from value, so a value may contain more of them. If a
        // name occurs twice, emplace keeps the first entry.
        const auto eq = text.find('=');
        if (eq != std::string::npos)
            env.emplace(text.substr(0, eq), text.substr(eq + 1));
    }
    return env;
}

int fail(const std::string& message)
{
    std::cerr << "cantora-devservice: " << message << "\n";
    return 1;
}

} // namespace

// Start-up runs in order of need: options, libsodium, data folder, database, signing key, account,
// then the servers. A failed step ends the process with status 1 and a message on stderr, except
// the seed analyses, which are only reported as skipped.
int main(int argc, char** argv)
{
    const auto env = read_environment();
    auto options = devservice::parse_options(std::vector<std::string>(argv + 1, argv + argc), env);
    if (!options)
        return fail(options.error() + "\n" + devservice::usage_text());
    // Answered before any folder or database is touched, so asking for help leaves nothing on
    // disk.
    if (options->help) {
        std::cout << devservice::usage_text();
        return 0;
    }
    // Must come before other libsodium calls. It returns 1 when the library is already
    // initialised, so only a negative result is a failure.
    if (sodium_init() < 0)
        return fail("libsodium failed to start");

    // The data folder holds the signing key and password hashes: keep it private to this user.
    umask(077);
    std::error_code ec;
    // An existing folder is not an error here; the check that follows decides whether it can be
    // used.
    std::filesystem::create_directories(options->data_dir, ec);
    if (ec)
        return fail("cannot create " + options->data_dir.string() + ": " + ec.message());
    if (auto writable = devservice::check_data_folder(options->data_dir); !writable)
        return fail(writable.error());

    const auto database = options->data_dir / "devservice.sqlite3";
    auto store = devservice::Store::open(database);
    if (!store)
        return fail("cannot open the database " + database.string() + ": " + store.error());
    if (auto writable = devservice::check_database_writable(**store, database, devservice::system_seconds()); !writable)
        return fail(writable.error());
    auto key = devservice::load_signing_key(**store, env);
    if (!key)
        return fail(key.error());
    auto dev = devservice::ensure_dev_account(**store, *key, env);
    if (!dev)
        return fail("cannot seed the development account: " + dev.error());
    if (auto seeded = devservice::seed_analyses(**store, options->seed_dir, devservice::system_seconds()); !seeded)
        std::cerr << "cantora-devservice: seed analyses skipped: " << seeded.error() << "\n";

    std::vector<nlohmann::json> lrclib;
    // Without the option the list stays empty. A fixture folder that was asked for but cannot be
    // loaded ends the start.
    if (options->lrclib_fixtures) {
        auto records = devservice::load_lrclib_fixtures(*options->lrclib_fixtures);
        if (!records)
            return fail(records.error());
        lrclib = std::move(*records);
    }

    // Signals are taken by one thread that stops the server, so SIGINT/SIGTERM end the process cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // A new thread inherits the signal mask of its creator, so blocking here, before the threads
    // below are started, keeps SIGINT and SIGTERM pending for sigwait() instead of ending the
    // process through their default action.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A client that hangs up in the middle of an answer must not end the process (TLS writes raise SIGPIPE).
    std::signal(SIGPIPE, SIG_IGN);

    // The store is moved into the service, so `store` must not be used after this line.
    devservice::Service service(*options, std::move(*store), *key, *dev, std::move(lrclib));
    if (!service.analyser_problem().empty())
        std::cerr << "cantora-devservice: Japanese lines are cut without MeCab: " << service.analyser_problem() << "\n";
    auto port = service.bind();
    if (!port)
        return fail(port.error());

    // Stays null without --release-port; the signal thread and the code that starts the release
    // thread both test for that.
    std::unique_ptr<devservice::ReleaseServer> releases;
    if (options->release_port) {
        auto certificate = devservice::ensure_release_certificate(options->data_dir);
        if (!certificate)
            return fail("cannot make the release certificate: " + certificate.error());
        auto made = devservice::ReleaseServer::create(*certificate, options->release_dir);
        if (!made)
            return fail(made.error());
        if (auto bound = (*made)->bind(*options->release_port); !bound)
            return fail(bound.error());
        releases = std::move(*made);
        // The host trusts this certificate only where a test setting names the file.
        std::cout << "releases on " << releases->base_url() << " from " << options->release_dir.string() << "\n";
        std::cout << "release certificate: " << certificate->certificate.string() << "\n";
    }

    std::cout << "dev account: " << dev->email << " " << dev->password << "\n";
    // std::endl flushes, so a program reading this output through a pipe sees the address at once,
    // together with the lines before it.
    std::cout << "listening on " << service.base_url() << std::endl;

    // sigwait() sleeps until one of the blocked signals arrives, then both servers are told to
    // stop, which lets main move on from run() to the join. The thread is detached because main
    // never waits for it.
    std::thread([&service, &releases, signals] {
        int received = 0;
        sigwait(&signals, &received);
        if (releases)
            releases->stop();
        service.stop();
    }).detach();
    std::thread release_thread;
    if (releases)
        release_thread = std::thread([&releases] { releases->run(); });
    service.run();
    // With no release server the thread was never started, and joining such a std::thread throws.
    // When it did start, it must be joined before it goes out of scope, or its destructor ends the
    // program.
    if (release_thread.joinable())
        release_thread.join();
    return 0;
}
