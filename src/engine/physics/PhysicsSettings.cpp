/*
 * Reads the physics settings from JSON text, starting from the defaults and replacing what the
 * text gives correctly. Problems are added to the caller's error list with a JSON pointer to the
 * spot, and reading goes on where it can, so one pass reports several mistakes. Layers are read
 * before collisions, because the collision lists name layers by their place in that list.
 */
#include "engine/physics/PhysicsSettings.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/content/JsonText.h"

namespace engine {

PhysicsSettings PhysicsSettings::parse(std::string_view text, const std::string& file,
                                       std::vector<ContentError>& errors) {
    PhysicsSettings s;
    auto fail = [&](std::string pointer, std::string message) {
        errors.push_back({file, std::move(pointer), std::move(message)});
    };
    auto parsed = parseJson(text, file, errors);
    // Text that does not parse yields the default settings.
    if (!parsed) return s;
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) {
        fail("", "expected an object");
        return s;
    }
    if (auto g = j.find("gravity"); g != j.end()) {
        auto inRange = [](const nlohmann::json& v) {
            // Checked as a double, before the value is narrowed to float.
            return v.is_number() && std::fabs(v.get<double>()) <= kMaxGravity;
        };
        // Both components must pass; one bad number leaves the whole default gravity in place.
        if (g->is_array() && g->size() == 2 && inRange((*g)[0]) && inRange((*g)[1]))
            s.gravity = {(*g)[0].get<float>(), (*g)[1].get<float>()};
        else
            fail("/gravity", "expected [x, y] with each within ±" + std::to_string(int(kMaxGravity)) +
                                 " m/s², found " + jsonPreview(*g));
    }
    for (const char* key : {"velocityIterations", "positionIterations"}) {
        auto it = j.find(key);
        if (it == j.end()) continue;
        // Compared at 64 bits (or as the double it was written as) before narrowing: -2147483649 must not
        // wrap onto a huge positive count.
        bool ok =
            it->is_number_unsigned()
                ? it->get<uint64_t>() >= 1 && it->get<uint64_t>() <= static_cast<uint64_t>(kMaxIterations)
                : it->is_number_integer() && it->get<int64_t>() >= 1 && it->get<int64_t>() <= kMaxIterations;
        if (!ok) {
            fail(std::string("/") + key, "expected a whole number from 1 to " +
                                             std::to_string(kMaxIterations) + ", found " + jsonPreview(*it));
            // The default count stays, and the other key is still read.
            continue;
        }
        (std::string_view(key) == "velocityIterations" ? s.velocityIterations : s.positionIterations) =
            static_cast<int>(it->get<int64_t>());
    }
    if (auto l = j.find("layers"); l != j.end()) {
        if (!l->is_array() || l->empty() || l->size() > 32) {
            fail("/layers", "expected a list of 1 to 32 layer names");
        } else {
            std::vector<std::string> names;
            for (size_t i = 0; i < l->size(); ++i) {
                const auto& n = (*l)[i];
                std::string at = "/layers/" + std::to_string(i);
                if (!n.is_string() || n.get<std::string>().empty()) {
                    fail(at, "expected a layer name");
                    // An empty placeholder keeps the later names at their own indices: in
                    // ["Default", 5, "Water"], "Water" stays layer 2.
                    names.push_back("");
                } else if (std::find(names.begin(), names.end(), n.get<std::string>()) != names.end()) {
                    fail(at, "layer '" + n.get<std::string>() + "' is listed twice");
                    names.push_back("");
                } else {
                    names.push_back(n.get<std::string>());
                }
            }
            // The list was refused above if empty, so a first entry exists. A wrong first name is
            // reported, but the list is still taken.
            if (names[0] != "Default") fail("/layers/0", "the first layer must be \"Default\"");
            s.layers = std::move(names);
        }
    }
    auto index = [&](const std::string& name) -> int {
        auto it = std::find(s.layers.begin(), s.layers.end(), name);
        // An empty name gives -1 even though placeholders are in the list, so a refused entry can
        // never be matched.
        return it == s.layers.end() || name.empty() ? -1 : static_cast<int>(it - s.layers.begin());
    };
    if (auto c = j.find("collisions"); c != j.end()) {
        if (!c->is_object()) {
            fail("/collisions", "expected an object of layer name -> list of layer names");
        } else {
            // A collisions object replaces the default matrix instead of adding to it: it starts
            // from no pairs, and the lists below switch pairs on.
            s.matrix.masks.fill(0);
            for (const auto& [name, list] : c->items()) {
                std::string at = "/collisions/" + name;
                int a = index(name);
                // An unknown layer does not end the entry: the names in its list are still
                // checked, and the test on `a` below keeps them out of the matrix.
                if (a < 0) fail(at, "unknown layer '" + name + "'");
                if (!list.is_array()) {
                    fail(at, "expected a list of layer names");
                    continue;
                }
                for (size_t i = 0; i < list.size(); ++i) {
                    int b = list[i].is_string() ? index(list[i].get<std::string>()) : -1;
                    if (b < 0) {
                        std::string what =
                            list[i].is_string() ? list[i].get<std::string>() : jsonPreview(list[i]);
                        if (list[i].is_string()) what = "'" + what + "'";
                        fail(at + "/" + std::to_string(i), std::string("unknown layer ").append(what));
                        continue;
                    }
                    if (a >= 0) s.matrix.set(a, b, true);
                }
            }
        }
    }
    // Unknown keys are reported, which catches misspelled settings. A key starting with an
    // underscore, such as "_note", is let through, since rfind with position 0 matches only at the
    // start.
    for (const auto& [key, value] : j.items())
        if (key != "gravity" && key != "velocityIterations" && key != "positionIterations" &&
            key != "layers" && key != "collisions" && key.rfind('_', 0) != 0)
            fail("/" + key, "unknown setting '" + key + "'");
    return s;
}

}  // namespace engine
