// The hangup actions, run one after another.
#include "hangup_actions.h"

void HangupActions::Add(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(mutex);
    actions.push_back(std::move(action));
}

void HangupActions::Run() {
    std::vector<std::function<void()>> toRun;
    {
        std::lock_guard<std::mutex> lock(mutex);
        toRun = actions;
    }
    for (const std::function<void()>& action : toRun) {
        action();
    }
}
