// Owning GLib handles free exactly once and guards disconnect handlers. Main thread.
#include "platform/linux/glib_handles.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

using namespace cantora::platform::linux_backend;

namespace {

// Puts the owning wrappers around live GLib objects and looks for outside proof of each release: a
// weak pointer that GLib clears, or a captured shared_ptr that expires. The signal tests activate
// a GSimpleAction directly, so handlers run inside the call and no main loop is needed. A callback
// from connect_owned lives as long as the instance, while one from connect_guarded ends with its
// guard.
TEST(GlibHandles, ObjectPtrReleasesItsReference)
{
    GObject* raw = G_OBJECT(g_simple_action_new("a", nullptr));
    GObject* watched = raw;
    // GLib nulls watched when the object is finalized, so the check after the block touches no
    // freed memory. It needs both references gone: the original one, taken over by owned, and the
    // one ref_object adds.
    g_object_add_weak_pointer(raw, reinterpret_cast<gpointer*>(&watched));
    {
        ObjectPtr<GObject> owned(raw);
        auto extra = ref_object(raw);
        EXPECT_EQ(extra.get(), raw);
    }
    EXPECT_EQ(watched, nullptr);
}

TEST(GlibHandles, VariantPtrSinksFloatingAndAdoptsFull)
{
    VariantPtr floating(g_variant_new_string("x"));
    ASSERT_TRUE(floating);
    EXPECT_FALSE(g_variant_is_floating(floating.get()));
    auto full = VariantPtr::adopt(g_variant_ref_sink(g_variant_new_int32(3)));
    EXPECT_EQ(g_variant_get_int32(full.get()), 3);
}

TEST(GlibHandles, ErrorPtrCarriesTheMessage)
{
    ErrorPtr err;
    EXPECT_FALSE(err);
    g_set_error(err.out(), G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "gone %d", 1);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(), "gone 1");
    EXPECT_TRUE(err.matches(G_IO_ERROR, G_IO_ERROR_NOT_FOUND));
    // g_set_error expects a null target, so out() has to drop the first error before it gives out
    // the address again.
    g_set_error(err.out(), G_IO_ERROR, G_IO_ERROR_FAILED, "again");
    EXPECT_EQ(err.message(), "again");
}

TEST(GlibHandles, OwnedStringAndStrv)
{
    OwnedString s(g_strdup("hello"));
    EXPECT_EQ(s.str(), "hello");
    StrvPtr v(g_strsplit("a,b", ",", -1));
    EXPECT_STREQ(v.get()[1], "b");
}

TEST(GlibHandles, OwnedClosureRunsAndIsDestroyedWithTheInstance)
{
    GSimpleAction* action = g_simple_action_new("a", nullptr);
    int calls = 0;
    // After the move into the closure only the closure keeps this alive, so watch expires when
    // GLib destroys it.
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    connect_owned<void(GSimpleAction*, GVariant*)>(
        action, "activate", [&calls, alive = std::move(alive)](GSimpleAction*, GVariant*) { ++calls; });
    g_action_activate(G_ACTION(action), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(watch.expired());
    g_object_unref(action);
    EXPECT_TRUE(watch.expired());
}

TEST(GlibHandles, GuardDisconnectsAndSurvivesTheInstance)
{
    GSimpleAction* action = g_simple_action_new("a", nullptr);
    int calls = 0;
    {
        auto guard = connect_guarded<void(GSimpleAction*, GVariant*)>(
            action, "activate", [&calls](GSimpleAction*, GVariant*) { ++calls; });
        g_action_activate(G_ACTION(action), nullptr);
    }
    g_action_activate(G_ACTION(action), nullptr);
    EXPECT_EQ(calls, 1);

    auto outlives = connect_guarded<void(GSimpleAction*, GVariant*)>(
        action, "activate", [&calls](GSimpleAction*, GVariant*) { ++calls; });
    g_object_unref(action);
    outlives.reset(); // the instance is gone: nothing to disconnect, no crash
}

} // namespace
