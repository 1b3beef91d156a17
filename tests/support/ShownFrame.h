#pragma once
// The main window as a user has it: shown, sized and active, so that keys and focus behave
// as they do on a desktop; Run triggers a command the way its ribbon button does.
#include "app/CMainFrame.h"
#include "commands/CommandId.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace orbvane {

struct ShownFrame {
    CMainFrame frame;
    ShownFrame()
    {
        frame.resize(1000, 700);
        frame.show();
        QApplication::setActiveWindow(&frame);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
    }
    // Fails the test when the command is missing or disabled.
    void Run(CommandId id)
    {
        frame.UpdateCommandStates();
        QAction* action = frame.Action(id);
        ASSERT_TRUE(action) << Id(id);
        ASSERT_TRUE(action->isEnabled()) << Id(id);
        action->trigger();
    }
    bool Enabled(CommandId id)
    {
        frame.UpdateCommandStates();
        QAction* action = frame.Action(id);
        return action && action->isEnabled();
    }
};

}  // namespace orbvane
