/*
 * Checks what a request to close the main window does: it hides the window while a tray host shows
 * the icon, and minimises it otherwise. One MainWindowClose serves the whole test, because it must
 * remember that its notice was already logged.
 */
#include "app/main_close.h"
#include "fakes/overlay_fakes.h"
#include "fakes/recording_window.h"
#include <gtest/gtest.h>
#include <sstream>

using namespace cantora;

TEST(MainWindowClose, HidesWhileATrayHostShowsTheIconAndMinimisesWithoutOne)
{
    fakes::RecordingWindow main("main");
    fakes::FakeTray tray;
    std::ostringstream log;
    MainWindowClose close(log);

    tray.host = true;
    close.request(main, &tray);
    EXPECT_EQ(main.calls, std::vector<std::string>({ "hide" }));
    EXPECT_EQ(log.str(), "");

    main.calls.clear();
    tray.host = false;
    close.request(main, &tray);
    close.request(main, &tray);
    EXPECT_EQ(main.calls, std::vector<std::string>({ "minimize", "minimize" }));
    EXPECT_EQ(log.str(),
        "no system tray shows Cantora's icon, so closing the main window minimises it instead of hiding it\n")
        << "one line, the first time";

    // A host that appears later is used from then on.
    main.calls.clear();
    tray.host = true;
    close.request(main, &tray);
    EXPECT_EQ(main.calls, std::vector<std::string>({ "hide" }));

    main.calls.clear();
    // A null tray is accepted and counts as having no host.
    close.request(main, nullptr);
    EXPECT_EQ(main.calls, std::vector<std::string>({ "minimize" }));
}
