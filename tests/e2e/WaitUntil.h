#pragma once

#include <chrono>
#include <thread>

// Polls `condition` every 20 ms until it holds or `seconds` have passed; its last answer.
template <typename Condition>
bool waitUntil(double seconds, Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
