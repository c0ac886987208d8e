#include "net/updater_facility.h"
#include "base/config.h"
#include "base/host_context.h"
#include "commands/args.h"
#include "net/https_get.h"
#include "net/minisign.h"
#include "net/update_manifest.h"
#include "shared_facts.h"
#include <map>
#include <memory>
#include <mutex>

namespace cantora::net {

namespace {

// Offers answered by updater.check, until installed or replaced. Event-loop thread and workers, under the mutex.
class PendingOffers {
public:
    double add(UpdateOffer offer)
    {
        std::lock_guard lock(m_mutex);
        double rid = ++m_next;
        m_offers.clear(); // only the latest check's offer can be installed
        m_offers.emplace(rid, std::move(offer));
        return rid;
    }
    std::optional<UpdateOffer> find(double rid)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_offers.find(rid);
        if (it == m_offers.end())
            return std::nullopt;
        return it->second;
    }

private:
    std::mutex m_mutex;
    double m_next { 0 };
    std::map<double, UpdateOffer> m_offers;
};

UpdateTarget update_target(HostContext const& context)
{
    return { context.facts.update_target, context.installer ? context.installer->kind() : "archive" };
}

} // namespace

void register_updater_facility(FacilityTable& table, HostContext& context)
{
    auto pending = std::make_shared<PendingOffers>();

    table.add("updater.check", [&context, pending](CallOrigin const&, Json const&, Respond respond) {
        auto const& config = *context.config;
        if (config.updater_endpoints.empty())
            return respond(std::unexpected(std::string("no update endpoint is configured")));
        auto target = update_target(context);
        context.executor->spawn_blocking([&config, pending, target, respond] {
            HttpsGet get;
            get.url = config.updater_endpoints.front();
            get.headers = { { "Accept", "application/json" } };
            get.test_ca_file = config.updater_test_ca;
            get.max_bytes = 1024 * 1024;
            auto response = https_get(get);
            if (!response)
                return respond(std::unexpected(response.error()));
            auto offer = read_manifest(response->status, response->body, config.version, target);
            if (!offer)
                return respond(std::unexpected(offer.error()));
            if (!*offer)
                return respond(Json(nullptr));
            double rid = pending->add(**offer);
            respond(offer_json(**offer, rid));
        });
    });

    table.add("updater.download_and_install",
        [&context, pending](CallOrigin const& origin, Json const& json, Respond respond) {
            commands::Args args("updater.download_and_install", json);
            auto rid = args.number("rid");
            if (!rid)
                return respond(std::unexpected(rid.error()));
            auto offer = pending->find(*rid);
            if (!offer)
                return respond(std::unexpected(std::string("no pending update with this id")));
            if (!context.installer)
                return respond(std::unexpected(std::string("this installation cannot be updated")));
            if (context.config->updater_pubkey.empty())
                return respond(std::unexpected(std::string("no update-signing key is configured")));
            context.executor->spawn_blocking([&context, label = origin.label, rid = *rid, offer = std::move(*offer),
                                                 respond] {
                auto const& config = *context.config;
                auto emit = [&context, &label, rid](char const* event, Json data) {
                    if (context.events)
                        context.events->emit_to(label, std::string(shared::ipc::updateprogress_event),
                            Json { { "rid", rid }, { "event", event }, { "data", std::move(data) } });
                };
                HttpsGet get;
                get.url = offer.url;
                get.test_ca_file = config.updater_test_ca;
                get.on_start = [&emit](std::optional<std::uint64_t> length) {
                    emit("Started", length ? Json { { "contentLength", *length } } : Json::object());
                };
                get.on_chunk = [&emit](std::size_t bytes) { emit("Progress", Json { { "chunkLength", bytes } }); };
                auto response = https_get(get);
                if (!response)
                    return respond(std::unexpected(response.error()));
                if (response->status != 200)
                    return respond(std::unexpected("the download answered status " + std::to_string(response->status)));
                emit("Finished", Json::object());
                // Nothing is installed unless the file carries a good signature of the configured key.
                if (auto verified = verify_minisign(config.updater_pubkey, offer.signature, response->body); !verified)
                    return respond(std::unexpected("the update was refused: " + verified.error()));
                if (auto installed = context.installer->install(response->body); !installed)
                    return respond(std::unexpected(installed.error()));
                respond(Json(nullptr));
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
