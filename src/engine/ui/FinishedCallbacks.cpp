/*
 * Keeps key and callback pairs in registration order and finds keys by linear search.
 */
#include "engine/ui/FinishedCallbacks.h"

#include <algorithm>

namespace engine {

bool FinishedCallbacks::add(const std::string& key, std::function<void()> call) {
    if (contains(key)) return false;
    calls_.emplace_back(key, std::move(call));
    return true;
}

bool FinishedCallbacks::contains(const std::string& key) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const auto& c) { return c.first == key; });
}

void FinishedCallbacks::remove(const std::string& key) {
    std::erase_if(calls_, [&](const auto& c) { return c.first == key; });
}

void FinishedCallbacks::run() const {
    // Iterates a copy: a callback removed during the run is still called this time, and one added
    // waits for the next run.
    auto snapshot = calls_;
    for (auto& [key, call] : snapshot) call();
}

}  // namespace engine
