/*
 * Maps layer names to indices through one process-wide table, where a name's position is its
 * index; set() replaces the table whole.
 */
#include "engine/core/Layers.h"

namespace engine {
namespace {
std::vector<std::string>& table() {
    static std::vector<std::string> t{"Default"};
    return t;
}
}  // namespace

void Layers::set(std::vector<std::string> names) {
    // Names past the limit are dropped.
    if (names.size() > kMaxLayers) names.resize(kMaxLayers);
    table() = std::move(names);
}

int Layers::index(std::string_view name) {
    const auto& t = table();
    // With duplicate names the lowest index wins.
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& Layers::name(int index) {
    // Static, so the returned reference outlives the call.
    static const std::string none;
    const auto& t = table();
    return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : none;
}

const std::vector<std::string>& Layers::names() { return table(); }

}  // namespace engine
