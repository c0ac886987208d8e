/*
 * Binds one global shortcut as a chain of asynchronous portal steps. register_shortcut opens the
 * session bus and sends CreateSession; its Response stores the session handle and lets
 * bind_shortcuts subscribe to the key signals and send BindShortcuts, after which on_activation
 * passes presses and releases to the handler. Both requests go through call_with_response, which
 * has room for one pending Response at a time, so the second starts only when the first is
 * answered. The callbacks reach the shared State through weak pointers and do nothing once the
 * object is gone.
 */
#include "platform/linux/portal_global_shortcut.h"
#include "platform/linux/glib_handles.h"
#include <algorithm>
#include <atomic>
#include <cctype>
#include <gio/gio.h>

namespace cantora::platform::linux_backend {

namespace {

constexpr char const* kPortalName = "org.freedesktop.portal.Desktop";
constexpr char const* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr char const* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr char const* kRequestInterface = "org.freedesktop.portal.Request";
constexpr int kCallTimeoutMs = 1000;

// Gives "cantora1", "cantora2" and so on, unique within the process, so that two requests never
// share an object path.
std::string next_token()
{
    static std::atomic<unsigned> counter { 0 };
    return "cantora" + std::to_string(++counter);
}

// The object path the portal gives the request made with `token`, known before the call so the answer
// cannot be missed: /org/freedesktop/portal/desktop/request/<sender without ':', '.' as '_'>/<token>.
std::string request_path(GDBusConnection* bus, std::string const& token)
{
    // A bus name such as ":1.42" becomes "1_42", since object paths allow neither colons nor dots;
    // with token "cantora1" the path ends in "/request/1_42/cantora1".
    std::string sender = g_dbus_connection_get_unique_name(bus);
    if (!sender.empty() && sender[0] == ':')
        sender.erase(0, 1);
    std::replace(sender.begin(), sender.end(), '.', '_');
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

} // namespace

std::string portal_trigger(Shortcut const& shortcut)
{
    std::string key = shortcut.key;
    // Only one-character keys are lowered, so "L" becomes "l" while a longer name such as "F5"
    // keeps its case. The cast matters because tolower is undefined for negative char values.
    if (key.size() == 1)
        key[0] = char(std::tolower(static_cast<unsigned char>(key[0])));
    return modifier_prefix(shortcut.modifiers, { "CTRL", "ALT", "SHIFT", "LOGO" }) + key;
}

// Shared with the D-Bus callbacks, which may outlive the object by one answer in flight.
struct PortalGlobalShortcut::State {
    PortalShortcutText text;
    std::function<void(std::string const&)> failure;
    Shortcut shortcut;
    Handler handler;
    ObjectPtr<GDBusConnection> bus;
    // Empty until CreateSession has been answered; the destructor closes the session only when
    // this is set.
    std::string session;
    guint response_subscription { 0 };
    guint activated_subscription { 0 };
    guint deactivated_subscription { 0 };
    // Set first in the destructor, so a callback that still holds the State cannot report a
    // failure to an owner being destroyed.
    bool closed { false };

    void unsubscribe_response()
    {
        // Zero means no subscription, which makes a repeated call harmless.
        if (response_subscription && bus)
            g_dbus_connection_signal_unsubscribe(bus.get(), response_subscription);
        response_subscription = 0;
    }
    void fail(std::string const& why)
    {
        if (!closed && failure)
            failure(why);
    }
};

namespace {

using State = PortalGlobalShortcut::State;

// Waits for the Response of the request made with `token`, then calls `then` with its results (or fails).
struct PendingResponse {
    std::weak_ptr<State> state;
    std::function<void(State&, GVariant* results)> then;
    std::string what;
};

void on_response(
    GDBusConnection*, char const*, char const*, char const*, char const*, GVariant* parameters, gpointer data)
{
    auto* pending = static_cast<PendingResponse*>(data);
    // A null lock means the owner has been destroyed and nobody is left to take the answer.
    auto state = pending->state.lock();
    if (!state)
        return;
    guint32 code = 2;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &code, &results);
    // The "@" in the format hands over a new reference, which `owned` releases on every path out,
    // including the early return.
    VariantPtr owned = VariantPtr::adopt(results);
    // Both members are moved out before unsubscribing because `pending` may not be touched
    // afterwards. Unsubscribing must also come before `then`: in the CreateSession step `then`
    // subscribes for BindShortcuts, and a later unsubscribe would drop that new subscription.
    auto then = std::move(pending->then);
    auto what = std::move(pending->what);
    state->unsubscribe_response(); // frees `pending`
    // The portal answers 0 for success and 1 for a cancel by the user; any other code is reported
    // as a refusal.
    if (code != 0) {
        state->fail(what + (code == 1 ? " was cancelled by the user" : " was refused by the desktop portal"));
        return;
    }
    then(*state, owned.get());
}

void free_pending(gpointer data)
{
    delete static_cast<PendingResponse*>(data);
}

// A method call in flight, for its error path (its success is the Response signal).
struct CallInFlight {
    std::weak_ptr<State> state;
    std::string what;
};

// A successful reply only says that the portal accepted the request, so nothing happens here. On
// an error no Response is to be expected, so the subscription is dropped and the failure reported.
void on_call_answered(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<CallInFlight> call(static_cast<CallInFlight*>(data));
    ErrorPtr error;
    VariantPtr answer
        = VariantPtr::adopt(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    if (auto state = call->state.lock(); state && !answer) {
        state->unsubscribe_response();
        state->fail(call->what + " failed: " + error.message());
    }
}

// Calls a GlobalShortcuts method whose answer comes as a Response signal on the request object; the signal is
// subscribed before the call, on the path the request will have.
void call_with_response(State& state, std::shared_ptr<State> const& owner, char const* method, GVariant* parameters,
    std::string const& token, std::string const& what, std::function<void(State&, GVariant*)> then)
{
    // The State has one response slot; an older subscription is released before its id is
    // overwritten, or it could no longer be removed.
    state.unsubscribe_response();
    auto path = request_path(state.bus.get(), token);
    state.response_subscription = g_dbus_connection_signal_subscribe(state.bus.get(), kPortalName, kRequestInterface,
        "Response", path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response,
        new PendingResponse { owner, std::move(then), what }, free_pending);
    // The five-second limit covers only the method's reply, not the time a user takes over a
    // dialog, because that outcome arrives later as the Response signal. The call also consumes
    // the floating `parameters`.
    g_dbus_connection_call(state.bus.get(), kPortalName, kPortalPath, kShortcutsInterface, method, parameters,
        G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs * 5, nullptr, on_call_answered,
        new CallInFlight { owner, what });
}

GVariant* shortcut_list(State const& state)
{
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "description", g_variant_new_string(state.text.description.c_str()));
    g_variant_builder_add(
        &options, "{sv}", "preferred_trigger", g_variant_new_string(portal_trigger(state.shortcut).c_str()));
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
    // Adding `options` by pointer ends that builder and moves its content into the entry, so it
    // needs no end or clear of its own.
    g_variant_builder_add(&list, "(sa{sv})", state.text.id.c_str(), &options);
    return g_variant_builder_end(&list);
}

// Serves both signals and tells them apart by name. Signals for another session or shortcut id are
// dropped.
void on_activation(
    GDBusConnection*, char const*, char const*, char const*, char const* signal, GVariant* parameters, gpointer data)
{
    auto state = static_cast<std::weak_ptr<State>*>(data)->lock();
    if (!state || !state->handler)
        return;
    char const* session = nullptr;
    char const* id = nullptr;
    // The "&" formats borrow strings from `parameters`, so they are valid only during this
    // callback and must not be freed.
    g_variant_get(parameters, "(&o&sta{sv})", &session, &id, nullptr, nullptr);
    if (!session || !id || state->session != session || state->text.id != id)
        return;
    state->handler(
        state->shortcut, std::string_view(signal) == "Activated" ? ShortcutState::Pressed : ShortcutState::Released);
}

void free_weak_state(gpointer data)
{
    delete static_cast<std::weak_ptr<State>*>(data);
}

// Runs once the session handle is stored, as both the BindShortcuts call and the check in
// on_activation need it. The key signals are subscribed before the call, so a press right after
// the binding is not missed.
void bind_shortcuts(State& state, std::shared_ptr<State> const& owner)
{
    for (char const* signal : { "Activated", "Deactivated" }) {
        // Each subscription gets its own heap-allocated weak pointer, because each frees its data
        // separately through free_weak_state.
        guint id
            = g_dbus_connection_signal_subscribe(state.bus.get(), kPortalName, kShortcutsInterface, signal, kPortalPath,
                nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_activation, new std::weak_ptr<State>(owner), free_weak_state);
        (std::string_view(signal) == "Activated" ? state.activated_subscription : state.deactivated_subscription) = id;
    }
    auto token = next_token();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    GVariant* parameters = g_variant_new(
        "(o@a(sa{sv})s@a{sv})", state.session.c_str(), shortcut_list(state), "", g_variant_builder_end(&options));
    call_with_response(
        state, owner, "BindShortcuts", parameters, token, "binding " + state.shortcut.text(), [](State&, GVariant*) {});
}

} // namespace

PortalGlobalShortcut::PortalGlobalShortcut(PortalShortcutText text, std::function<void(std::string const&)> failure)
    : m_state(std::make_shared<State>())
{
    m_state->text = std::move(text);
    m_state->failure = std::move(failure);
}

// Stops reports first, then drops the signal subscriptions, and last asks the portal to close the
// session without waiting for a reply.
PortalGlobalShortcut::~PortalGlobalShortcut()
{
    m_state->closed = true;
    m_state->unsubscribe_response();
    if (m_state->bus) {
        for (guint id : { m_state->activated_subscription, m_state->deactivated_subscription })
            if (id)
                g_dbus_connection_signal_unsubscribe(m_state->bus.get(), id);
        if (!m_state->session.empty())
            g_dbus_connection_call(m_state->bus.get(), kPortalName, m_state->session.c_str(),
                "org.freedesktop.portal.Session", "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                nullptr, nullptr, nullptr);
    }
}

bool PortalGlobalShortcut::available()
{
    ErrorPtr error;
    ObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus)
        return false;
    // Reads the interface's version property without starting a portal that is not running. A
    // reply of the right type is enough; the version number itself is not examined.
    VariantPtr version = VariantPtr::adopt(g_dbus_connection_call_sync(bus.get(), kPortalName, kPortalPath,
        "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", kShortcutsInterface, "version"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, error.out()));
    return static_cast<bool>(version);
}

std::expected<void, std::string> PortalGlobalShortcut::register_shortcut(Shortcut const& shortcut, Handler handler)
{
    // A bus already set marks this object as used, so a second call is refused. When the bus
    // cannot be reached it stays null and the call may be repeated.
    if (m_state->bus)
        return std::unexpected(std::string("the portal binds one shortcut per session"));
    ErrorPtr error;
    m_state->bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!m_state->bus)
        return std::unexpected("no session bus: " + error.message());
    // Stored before the request goes out, because bind_shortcuts and on_activation read them from
    // the State later.
    m_state->shortcut = shortcut;
    m_state->handler = std::move(handler);

    // Two names are needed: `token` fixes the path of the request object that answers,
    // `session_token` names the session that lives on after it.
    auto token = next_token();
    auto session_token = next_token();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(session_token.c_str()));
    call_with_response(*m_state, m_state, "CreateSession", g_variant_new("(@a{sv})", g_variant_builder_end(&options)),
        token, "the desktop portal's shortcut session",
        [owner = std::weak_ptr<State>(m_state)](State& state, GVariant* results) {
            char const* session = nullptr;
            // The handle is accepted as a plain string or as an object path. It points into
            // `results`, hence the copy into the State.
            if (!g_variant_lookup(results, "session_handle", "&s", &session)
                && !g_variant_lookup(results, "session_handle", "&o", &session)) {
                state.fail("the desktop portal's shortcut session has no handle");
                return;
            }
            state.session = session;
            if (auto shared = owner.lock())
                bind_shortcuts(state, shared);
        });
    // Success here means only that the request was sent; later refusals go to the failure
    // callback.
    return {};
}

} // namespace cantora::platform::linux_backend
