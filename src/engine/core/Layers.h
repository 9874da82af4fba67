// Names of the physics layers (up to 32), shared by the content loader and the physics module.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Layers {
public:
    static constexpr int kMaxLayers = 32;
    /// Replaces the table; index 0 should be "Default".
    static void set(std::vector<std::string> names);
    /// Index of a layer name, or -1 when there is no such layer.
    static int index(std::string_view name);
    /// Name of a layer index, or "" when out of range.
    static const std::string& name(int index);
    static const std::vector<std::string>& names();
};

}  // namespace engine
