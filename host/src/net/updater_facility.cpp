/*
 * Answers the document's update requests in two steps: a check fetches the release manifest and
 * stores its offer under a numeric id, and an install names that id to have the offer downloaded,
 * verified and installed. Handlers make the quick refusals themselves and pass the blocking
 * exchange to the I/O pool. Both steps share one PendingOffers object, which holds the offer, the
 * flag for a running install and the flag that ends transfers on closing. Ids come only from a
 * check, so an install needs one before it.
 */
#include "net/updater_facility.h"
#include "base/config.h"
#include "base/host_context.h"
#include "commands/args.h"
#include "net/minisign.h"
#include "net/semver.h"
#include "net/update_manifest.h"
#include "net/update_owner.h"
#include "net/url_scope.h"
#include "shared_facts.h"
#include <map>
#include <memory>
#include <mutex>

namespace cantora::net {

namespace {

// Offers answered by updater.check, until installed or replaced, and whether an install runs.
// Event-loop thread and workers, under the mutex.
class PendingOffers {
public:
    double add(UpdateOffer offer)
    {
        std::lock_guard lock(m_mutex);
        // The counter is never reset, so an id from an earlier check cannot hit a later offer:
        // after two checks that found updates, id 1 is gone and only 2 is found.
        double rid = ++m_next;
        m_offers.clear(); // only the latest check's offer can be installed
        m_offers.emplace(rid, std::move(offer));
        return rid;
    }
    // Hands out a copy and leaves the entry in place: a running install keeps its offer when a new
    // check clears the map, and a failed one can be tried again with the same id.
    std::optional<UpdateOffer> find(double rid)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_offers.find(rid);
        if (it == m_offers.end())
            return std::nullopt;
        return it->second;
    }
    // One install at a time: two would swap the same folder.
    bool begin_install()
    {
        std::lock_guard lock(m_mutex);
        // Reads and sets the flag in one step under the lock: the first caller finds false and
        // gets true, later callers get false until end_install().
        return !std::exchange(m_installing, true);
    }
    void end_install()
    {
        std::lock_guard lock(m_mutex);
        m_installing = false;
    }

    // Atomic because perform_http gets it by reference and knows nothing of the mutex. It only
    // ever goes from false to true.
    std::atomic<bool> closing { false };

private:
    std::mutex m_mutex;
    double m_next { 0 };
    std::map<double, UpdateOffer> m_offers;
    bool m_installing { false };
};

// Held only by the table's handlers: when the table goes away, running exchanges end.
struct CancelOnClose {
    std::shared_ptr<PendingOffers> pending;
    // Runs when the last handler holding the guard is destroyed.
    ~CancelOnClose() { pending->closing.store(true, std::memory_order_release); }
};

UpdateTarget update_target(HostContext const& context)
{
    // Without an installer the kind falls back to "archive", so a check can still look up a
    // platform key.
    return { context.facts.update_target, context.installer ? context.installer->kind() : "archive" };
}

ScopeCheck https_scope()
{
    return [](std::string_view url) -> std::expected<std::string, std::string> {
        // Tested before normalizing, because normalize_http_url() accepts plain http as well.
        if (url_scheme(url) != "https")
            return std::unexpected("only HTTPS addresses are accepted: " + std::string(url));
        return normalize_http_url(url);
    };
}

bool newer_than_running(std::string const& offered, std::string const& running)
{
    auto a = parse_version(offered);
    auto b = parse_version(running);
    // A version that does not parse counts as not newer, and so does an equal one: 0.2.5 over
    // 0.2.5 gives false.
    return a && b && compare_versions(*a, *b) > 0;
}

// Worker thread. Installs nothing unless the file carries a good signature of the configured key whose
// trusted comment names the offered version and this platform.
FacilityResult download_and_install(HostContext& context, std::atomic<bool> const& closing, UpdaterLimits const& limits,
    std::string const& label, double rid, UpdateOffer const& offer)
{
    auto const& config = *context.config;
    // Comes before the transfer, so a refused version costs no download.
    if (!newer_than_running(offer.version, config.version))
        return std::unexpected(
            "the update was refused: " + offer.version + " is not newer than the running " + config.version);
    // The transfer's callbacks hold this lambda by reference, and it refers to the caller's label,
    // so none of them may outlive this call. Without an event sink progress is dropped and the
    // install goes on.
    auto emit = [&context, &label, rid](char const* event, Json data) {
        if (context.events)
            context.events->emit_to(label, std::string(shared::ipc::updateprogress_event),
                Json { { "rid", rid }, { "event", event }, { "data", std::move(data) } });
    };
    HttpRequest request;
    request.url = offer.url;
    request.max_bytes = limits.archive_bytes;
    HttpTransfer transfer;
    transfer.limits = limits.archive;
    transfer.ca_file = config.updater_test_ca;
    transfer.on_start = [&emit](std::optional<std::uint64_t> length) {
        // An unannounced length is sent as an empty object, which the document can tell from a
        // length of 0.
        emit("Started", length ? Json { { "contentLength", *length } } : Json::object());
    };
    transfer.on_chunk = [&emit](std::size_t bytes) { emit("Progress", Json { { "chunkLength", bytes } }); };
    auto response = perform_http(std::move(request), https_scope(), closing, transfer);
    if (!response)
        return std::unexpected(response.error());
    if (response->status != 200)
        return std::unexpected("the download answered status " + std::to_string(response->status));
    // Marks the end of the download only; the signature, the comment or the installer can still
    // refuse the file after it.
    emit("Finished", Json::object());
    auto comment = verify_minisign(config.updater_pubkey, offer.signature, response->body);
    if (!comment)
        return std::unexpected("the update was refused: " + comment.error());
    // The signature proves that the key signed these bytes, not which release they are. The
    // comment is compared only once verified, and with the bare platform, without the installer
    // kind.
    if (auto bound = check_release_comment(*comment, offer.version, update_target(context).platform); !bound)
        return std::unexpected("the update was refused: " + bound.error());
    // The installer is not null here: the handler lets only UpdateOwner::Itself through, which
    // update_owner() answers only when there is an installer.
    if (auto installed = context.installer->install(response->body, offer.version); !installed)
        return std::unexpected(installed.error());
    return Json(nullptr);
}

} // namespace

void register_updater_facility(FacilityTable& table, HostContext& context, UpdaterLimits limits)
{
    auto pending = std::make_shared<PendingOffers>();
    // Captured by the handlers but not by the worker tasks. A task holding it would put off the
    // closing flag until its own transfer had ended.
    auto close_guard = std::make_shared<CancelOnClose>(pending);

    table.add(
        "updater.check", [&context, pending, close_guard, limits](CallOrigin const&, Json const&, Respond respond) {
            auto const& config = *context.config;
            if (update_owner(context.facts.installation, context.installer) == UpdateOwner::PackageManager)
                return respond(
                    std::unexpected(std::string("this copy of Cantora is updated by the system's package manager")));
            if (config.updater_endpoints.empty())
                return respond(std::unexpected(std::string("no update endpoint is configured")));
            auto target = update_target(context);
            // The task holds the configuration by reference, so that must outlive the I/O pool's
            // work; the target is copied.
            context.executor->spawn_io([&config, pending, target, limits, respond] {
                HttpRequest request;
                // Only the first endpoint is asked; a failure there is the answer of the whole
                // check.
                request.url = config.updater_endpoints.front();
                request.headers = { { "Accept", "application/json" } };
                request.max_bytes = limits.manifest_bytes;
                HttpTransfer transfer;
                transfer.limits = limits.manifest;
                transfer.ca_file = config.updater_test_ca;
                auto response = perform_http(std::move(request), https_scope(), pending->closing, transfer);
                if (!response)
                    return respond(std::unexpected(response.error()));
                auto offer = read_manifest(response->status, response->body, config.version, target);
                if (!offer)
                    return respond(std::unexpected(offer.error()));
                // Two layers: the outer error was a failed check, while an empty optional is a
                // good check without an update, answered as null.
                if (!*offer)
                    return respond(Json(nullptr));
                // Stored before answering, so the id can already be found when the document uses
                // it. The offer is copied because offer_json() still reads it.
                double rid = pending->add(**offer);
                respond(offer_json(**offer, rid));
            });
        });

    table.add("updater.download_and_install",
        [&context, pending, close_guard, limits](CallOrigin const& origin, Json const& json, Respond respond) {
            commands::Args args("updater.download_and_install", json);
            auto rid = args.number("rid");
            if (!rid)
                return respond(std::unexpected(rid.error()));
            auto offer = pending->find(*rid);
            if (!offer)
                return respond(std::unexpected(std::string("no pending update with this id")));
            if (update_owner(context.facts.installation, context.installer) != UpdateOwner::Itself)
                return respond(std::unexpected(std::string("this installation cannot be updated")));
            if (context.config->updater_pubkey.empty())
                return respond(std::unexpected(std::string("no update-signing key is configured")));
            // The last of the refusals: once this succeeds the flag is set, so a return added
            // between here and the task would block later installs.
            if (!pending->begin_install())
                return respond(std::unexpected(std::string("an update is already being installed")));
            context.executor->spawn_io(
                [&context, pending, limits, label = origin.label, rid = *rid, offer = std::move(*offer), respond] {
                    auto result = download_and_install(context, pending->closing, limits, label, rid, offer);
                    // Cleared before answering, so a document that retries as soon as it hears of
                    // a failure is not told that an install is still running.
                    pending->end_install();
                    respond(std::move(result));
                });
        });

    table.add_sync("process.restart", [&context](CallOrigin const&, Json const&) -> FacilityResult {
        if (!context.request_restart)
            return std::unexpected(std::string("this host cannot restart"));
        context.request_restart();
        return nullptr;
    });
}

} // namespace cantora::net
