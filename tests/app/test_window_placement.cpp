// A restored window is put back wholly on the screen.
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace orbvane;

TEST(WindowPlacement, RestoredWindowsLieOnTheScreen)
{
    const QRect screen(0, 0, 1280, 1024);
    struct Case {
        QRect window, expected;
    } cases[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}},    // already on the screen
        {{100, 600, 800, 600}, {100, 424, 800, 600}},    // lower than the screen: moved up
        {{-50, -20, 800, 600}, {0, 0, 800, 600}},        // above and left of it
        {{900, 100, 800, 600}, {480, 100, 800, 600}},    // past the right edge
        {{10, 10, 2000, 1500}, {0, 0, 1280, 1024}},      // larger than the screen: shrunk
        {{3000, 3000, 400, 300}, {880, 724, 400, 300}},  // on a screen that is gone
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitOnScreen(c.window, screen), c.expected) << c.window.x() << "," << c.window.y();
    EXPECT_EQ(FitOnScreen(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10)) << "no screen known";
}
