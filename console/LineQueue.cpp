#include "console/LineQueue.h"

#include <thread>

LineQueue::LineQueue(std::istream& in) : shared(std::make_shared<Shared>())
{
    std::thread([state = shared, &in] {
        for (std::string line; std::getline(in, line);) {
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->lines.push_back(std::move(line));
        }
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->ended = true;
    }).detach();
}

std::optional<std::string> LineQueue::take()
{
    const std::lock_guard<std::mutex> lock(shared->mutex);
    if (shared->lines.empty())
        return std::nullopt;
    std::string line = std::move(shared->lines.front());
    shared->lines.pop_front();
    return line;
}

bool LineQueue::ended()
{
    const std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->ended && shared->lines.empty();
}
