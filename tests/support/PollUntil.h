#pragma once
// Waiting for another thread without guessing how long it takes: poll a condition until it
// holds or a generous limit passes. The limit only bounds a hang; a loaded machine that is
// slow still passes, a fault still fails (the caller checks the result).
#include <chrono>
#include <thread>

namespace orbvane::test {

template <class Condition>
bool PollUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= giveUp)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace orbvane::test
