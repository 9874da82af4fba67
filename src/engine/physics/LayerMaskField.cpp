/*
 * Reads a layer mask from JSON given as a non-negative whole number, one layer name or a list of
 * names. Names are looked up in Layers and their bits joined; a value that cannot be read is
 * reported through the load context and leaves the output as it was.
 */
#include "engine/physics/LayerMaskField.h"

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"

namespace engine {

void readField(const nlohmann::json& j, LayerMask& out, LoadContext& ctx) {
    if (j.is_number_unsigned() || (j.is_number_integer() && j.get<long long>() >= 0)) {
        out = {static_cast<uint32_t>(j.get<unsigned long long>())};
        return;
    }
    auto one = [&](const nlohmann::json& name, LayerMask& mask) {
        if (!name.is_string()) {
            ctx.error("expected a layer name, found " + name.dump());
            return false;
        }
        int layer = Layers::index(name.get<std::string>());
        if (layer < 0) {
            ctx.error("unknown layer '" + name.get<std::string>() + "'");
            return false;
        }
        mask = mask | LayerMask::of(layer);
        return true;
    };
    LayerMask mask;
    if (j.is_string()) {
        if (one(j, mask)) out = mask;
        return;
    }
    if (!j.is_array()) {
        ctx.error("expected a list of layer names, found " + j.dump());
        return;
    }
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s = ctx.at(i);
        // The lookup stands before `&& ok`, so names after a bad one are still checked and
        // reported.
        ok = one(j[i], mask) && ok;
    }
    if (ok) out = mask;
}

}  // namespace engine
