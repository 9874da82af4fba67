// The finished-list of a tween: callbacks registered under a key, at most once per key, run in order.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class FinishedCallbacks {
  public:
    /// Adds `call` under `key`; false (and nothing added) when the key is already registered.
    bool add(const std::string& key, std::function<void()> call);
    bool contains(const std::string& key) const;
    void remove(const std::string& key);
    void clear() { calls_.clear(); }
    size_t size() const { return calls_.size(); }
    /// Runs the callbacks present now, in order; callbacks may change the list while it runs.
    void run() const;

  private:
    std::vector<std::pair<std::string, std::function<void()>>> calls_;
};

}  // namespace engine
