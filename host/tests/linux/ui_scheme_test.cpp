/*
 * Checks three functions that turn input into text: request path to bundled resource, resource
 * path to MIME type, and program details to desktop entry. Each test passes fixed input and
 * compares the result, and the tests share no state.
 */
#include "platform/linux/gio_opener.h"
#include "platform/linux/ui_scheme.h"
#include <gtest/gtest.h>

using namespace cantora::platform::linux_backend;

TEST(UiScheme, RequestPathsMapIntoTheBundleOnly)
{
    struct Case {
        std::string request;
        std::string resource;
    };
    // An empty resource means the request is refused. "." and ".." segments and a doubled slash
    // are refused outright, not normalised, while a path ending in "/" gets index.html appended.
    std::vector<Case> cases = {
        { "/", "/index.html" },
        { "", "/index.html" },
        { "/index.html", "/index.html" },
        { "/assets/index-abc.js", "/assets/index-abc.js" },
        { "/assets/", "/assets/index.html" },
        { "/../etc/passwd", "" },
        { "/assets/../../x", "" },
        { "/./index.html", "" },
        { "//index.html", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(resource_path_for(c.request), c.resource) << c.request;
}

TEST(UiScheme, MimeTypesFollowTheExtension)
{
    EXPECT_EQ(mime_type_for("/index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(mime_type_for("/assets/a.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(mime_type_for("/assets/geist.woff2"), "font/woff2");
    // A name without an extension falls back to the general binary type.
    EXPECT_EQ(mime_type_for("/blob"), "application/octet-stream");
}

TEST(DesktopEntry, ListsEverySchemeAndQuotesTheExecutable)
{
    auto text
        = desktop_entry_text("Cantora", "/opt/my apps/can\"tora", { "cantora", "com.googleusercontent.apps.1-a" });
    // The path contains a space, so it must be quoted, and the quote mark inside it must be
    // escaped with a backslash.
    EXPECT_NE(text.find("Exec=\"/opt/my apps/can\\\"tora\" %u\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MimeType=x-scheme-handler/cantora;x-scheme-handler/com.googleusercontent.apps.1-a;\n"),
        std::string::npos)
        << text;
}
