#pragma once
// Owning handles for GLib values, so no code path frees by hand. Any thread; a handle is not shared across threads.

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace cantora::platform::linux_backend {

namespace glib_detail {
struct ObjectUnref {
    void operator()(gpointer p) const noexcept { g_object_unref(p); }
};
struct VariantUnref {
    void operator()(GVariant* v) const noexcept { g_variant_unref(v); }
};
struct ErrorFree {
    void operator()(GError* e) const noexcept { g_error_free(e); }
};
struct Free {
    void operator()(gpointer p) const noexcept { g_free(p); }
};
struct StrvFree {
    void operator()(gchar** v) const noexcept { g_strfreev(v); }
};
struct BytesUnref {
    void operator()(GBytes* b) const noexcept { g_bytes_unref(b); }
};
struct VariantIterFree {
    void operator()(GVariantIter* i) const noexcept { g_variant_iter_free(i); }
};
} // namespace glib_detail

// A reference to a GObject (or subclass) that this handle owns. Adopt a full reference with `ObjectPtr<T>(p)`;
// take an extra one from a borrowed pointer with `ref_object(p)`.
template <typename T> using ObjectPtr = std::unique_ptr<T, glib_detail::ObjectUnref>;

template <typename T> ObjectPtr<T> ref_object(T* borrowed)
{
    return ObjectPtr<T>(borrowed ? static_cast<T*>(g_object_ref(borrowed)) : nullptr);
}

// A GVariant that this handle owns. Floating values (fresh from g_variant_new*) are sunk on adoption, so the
// handle always holds a full reference.
class VariantPtr {
public:
    VariantPtr() = default;
    explicit VariantPtr(GVariant* v) noexcept
        : v_(v ? g_variant_ref_sink(v) : nullptr)
    {
    }
    // Adopts a value that is already a full (non-floating) reference, e.g. a D-Bus call's result.
    static VariantPtr adopt(GVariant* full) noexcept
    {
        VariantPtr p;
        p.v_.reset(full);
        return p;
    }
    GVariant* get() const noexcept { return v_.get(); }
    GVariant* release() noexcept { return v_.release(); }
    explicit operator bool() const noexcept { return static_cast<bool>(v_); }

private:
    std::unique_ptr<GVariant, glib_detail::VariantUnref> v_;
};

using VariantIterPtr = std::unique_ptr<GVariantIter, glib_detail::VariantIterFree>;

// A GBytes reference this handle owns.
using BytesPtr = std::unique_ptr<GBytes, glib_detail::BytesUnref>;

// A GError slot: pass `err.out()` where GLib wants a `GError**`, then test `err`.
class ErrorPtr {
public:
    ErrorPtr() = default;
    ErrorPtr(ErrorPtr const&) = delete;
    ErrorPtr& operator=(ErrorPtr const&) = delete;
    ~ErrorPtr() { g_clear_error(&e_); }
    GError** out() noexcept
    {
        g_clear_error(&e_);
        return &e_;
    }
    GError* get() const noexcept { return e_; }
    explicit operator bool() const noexcept { return e_ != nullptr; }
    std::string message() const { return e_ && e_->message ? std::string(e_->message) : std::string(); }
    bool matches(GQuark domain, int code) const { return e_ && g_error_matches(e_, domain, code); }

private:
    GError* e_ = nullptr;
};

// A g_malloc'ed string this handle owns.
class OwnedString {
public:
    OwnedString() = default;
    explicit OwnedString(gchar* s) noexcept
        : s_(s)
    {
    }
    gchar const* get() const noexcept { return s_.get(); }
    gchar* release() noexcept { return s_.release(); }
    explicit operator bool() const noexcept { return static_cast<bool>(s_); }
    std::string str() const { return s_ ? std::string(s_.get()) : std::string(); }
    void reset(gchar* s = nullptr) noexcept { s_.reset(s); }

private:
    std::unique_ptr<gchar, glib_detail::Free> s_;
};

using StrvPtr = std::unique_ptr<gchar*, glib_detail::StrvFree>;

// Disconnects a signal handler when it goes out of scope, unless the instance died first.
class SignalGuard {
public:
    SignalGuard() = default;
    SignalGuard(gpointer instance, gulong id)
        : id_(id)
    {
        if (instance) {
            instance_ = G_OBJECT(instance);
            g_object_add_weak_pointer(instance_, reinterpret_cast<gpointer*>(&instance_));
        }
    }
    SignalGuard(SignalGuard&& o) noexcept { *this = std::move(o); }
    SignalGuard& operator=(SignalGuard&& o) noexcept
    {
        if (this != &o) {
            reset();
            if (o.instance_) {
                g_object_remove_weak_pointer(o.instance_, reinterpret_cast<gpointer*>(&o.instance_));
                instance_ = o.instance_;
                g_object_add_weak_pointer(instance_, reinterpret_cast<gpointer*>(&instance_));
            }
            id_ = o.id_;
            o.instance_ = nullptr;
            o.id_ = 0;
        }
        return *this;
    }
    SignalGuard(SignalGuard const&) = delete;
    SignalGuard& operator=(SignalGuard const&) = delete;
    ~SignalGuard() { reset(); }

    void reset()
    {
        if (instance_) {
            if (id_ != 0 && g_signal_handler_is_connected(instance_, id_))
                g_signal_handler_disconnect(instance_, id_);
            g_object_remove_weak_pointer(instance_, reinterpret_cast<gpointer*>(&instance_));
        }
        instance_ = nullptr;
        id_ = 0;
    }

private:
    GObject* instance_ = nullptr;
    gulong id_ = 0;
};

// Connects a C++ callable that the closure owns: it is destroyed when the handler is disconnected or the instance
// is finalised, so no raw `this` outlives its object unnoticed. The callable receives the signal's arguments
// after the instance (e.g. `[](GtkWidget*) {}` for "destroy" receives the widget).
template <typename Signature> struct SignalThunk;

template <typename R, typename... Args> struct SignalThunk<R(Args...)> {
    template <typename F> static R call(Args... args, gpointer data) { return (*static_cast<F*>(data))(args...); }
};

template <typename Signature, typename F>
gulong connect_owned(gpointer instance, char const* signal, F&& fn, GConnectFlags flags = GConnectFlags(0))
{
    using Fn = std::decay_t<F>;
    auto* owned = new Fn(std::forward<F>(fn));
    return g_signal_connect_data(
        instance, signal, G_CALLBACK((&SignalThunk<Signature>::template call<Fn>)), owned,
        [](gpointer data, GClosure*) { delete static_cast<Fn*>(data); }, flags);
}

// `connect_owned` that also disconnects when the returned guard goes away first.
template <typename Signature, typename F>
[[nodiscard]] SignalGuard connect_guarded(
    gpointer instance, char const* signal, F&& fn, GConnectFlags flags = GConnectFlags(0))
{
    return SignalGuard(instance, connect_owned<Signature>(instance, signal, std::forward<F>(fn), flags));
}

} // namespace cantora::platform::linux_backend
