// The IPC script a window gets: the protocol with the backend's channel and the window's label filled in.
#include "app/ipc_script.h"
#include <gtest/gtest.h>

using namespace cantora;

TEST(IpcScript, FillsInTheChannelTheRuntimeAndTheLabelAsJson)
{
    // The label holds a bare quote, which would end the script's string early unless it is escaped
    // on the way in.
    auto script = ipc_script({ "window.testChannel", "test-runtime" }, "over\"lay");
    for (auto placeholder : { "__CANTORA_LABEL__", "__CANTORA_RUNTIME__", "__CANTORA_CHANNEL__" })
        EXPECT_EQ(script.find(placeholder), std::string::npos) << placeholder << " is left";
    EXPECT_NE(script.find("var label = \"over\\\"lay\";"), std::string::npos) << "the label is a JSON string";
    EXPECT_NE(script.find("var runtime = \"test-runtime\";"), std::string::npos);
    EXPECT_NE(script.find("var post = (window.testChannel\n);"), std::string::npos);
    EXPECT_NE(script.find("__CANTORA_IPC__"), std::string::npos);
}

TEST(IpcScript, AChannelEndingInALineCommentStillClosesItsExpression)
{
    auto script = ipc_script({ "null // no channel here", "test-runtime" }, "main");
    // A line comment in the script runs to the end of its line, so without the newline after the
    // channel it would swallow the closing parenthesis and semicolon.
    EXPECT_NE(script.find("var post = (null // no channel here\n);"), std::string::npos);
}
