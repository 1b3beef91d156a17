#pragma once
// Waiting for the event loop to bring something about: the loop runs until the condition
// holds or a generous limit passes, and the caller checks the result with gtest. (QTest's
// QTRY_ macros report to QTest, which a gtest run never reads: their failures pass.)
#include <QDeadlineTimer>
#include <QTest>

namespace orbvane::test {

template <class Condition>
bool WaitUntil(Condition condition, int limitMs = 30000)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QTest::qWait(5);
    }
    return true;
}

}  // namespace orbvane::test
