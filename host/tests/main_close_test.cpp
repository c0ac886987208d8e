#include "app/main_close.h"
#include "fakes/overlay_fakes.h"
#include "fakes/recording_window.h"
#include <gtest/gtest.h>
#include <sstream>

using namespace cantora;

TEST(MainWindowClose, HidesWhileATrayHostShowsTheIconAndQuitsWithoutOne)
{
    fakes::RecordingWindow main("main");
    fakes::FakeTray tray;
    std::ostringstream log;
    int quits = 0;
    MainWindowClose close(log, [&quits] { ++quits; });

    tray.host = true;
    close.request(main, &tray);
    EXPECT_EQ(main.calls, std::vector<std::string>({ "hide" }));
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(log.str(), "");

    // Nothing shows the icon: a hidden or minimised window would leave the user no way to quit.
    main.calls.clear();
    tray.host = false;
    close.request(main, &tray);
    EXPECT_EQ(main.calls, std::vector<std::string> {}) << "the end takes the windows";
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(log.str(), "no system tray shows Cantora's icon, so closing the main window quits Cantora\n");

    close.request(main, nullptr);
    EXPECT_EQ(quits, 2) << "no tray at all";

    // A host that appears later is used from then on.
    tray.host = true;
    close.request(main, &tray);
    EXPECT_EQ(main.calls, std::vector<std::string>({ "hide" }));
    EXPECT_EQ(quits, 2);
}
