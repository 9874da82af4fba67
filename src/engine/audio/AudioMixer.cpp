/*
 * Builds a tree of gain groups from JSON and looks groups up by name. The parser goes through the
 * list once and resolves each parent among the groups already added, so a cycle cannot form and
 * the walk up to the top group ends. Parents are raw pointers into the same mixer, which is why
 * the handles given out own the mixer, not just the group. Content fields reach a group by path,
 * through loadGroup.
 */
#include "engine/audio/AudioMixer.h"

#include <nlohmann/json.hpp>

#include "engine/content/JsonText.h"
#include "engine/content/TypeBuilder.h"
#include "engine/core/Resources.h"

namespace engine {

// Multiplies up the chain on each call and caches nothing, so a parent's new volume counts at
// once. A group at 0.8 under one at 0.5 gives 0.4.
float AudioMixerGroup::effectiveVolume() const {
    float v = volume_;
    for (const AudioMixerGroup* g = parent_; g; g = g->parent_) v *= g->volume_;
    return v;
}

std::shared_ptr<AudioMixer> AudioMixer::fromJson(std::string_view text, const std::string& file,
                                                 std::vector<std::string>& errors) {
    // The caller's list may already hold messages; only growth beyond this size makes the parse
    // fail.
    const size_t before = errors.size();
    std::vector<ContentError> unreadable;
    auto parsed = parseJson(text, file, unreadable);
    if (!parsed) {
        for (const ContentError& e : unreadable) errors.push_back(file + ": " + e.message);
        return nullptr;
    }
    nlohmann::json& root = *parsed;
    if (!root.is_object() || !root.contains("groups") || !root["groups"].is_array()) {
        errors.push_back(file + ":/: a mixer is an object with \"groups\": [ ... ]");
        return nullptr;
    }
    // The mixer needs a shared_ptr owner before the loop, because findGroup calls
    // shared_from_this.
    std::shared_ptr<AudioMixer> mixer(new AudioMixer);
    const nlohmann::json& list = root["groups"];
    // A bad group is reported and skipped so that one run can list several problems. Children of a
    // skipped group then report a missing parent too.
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = file + ":/groups/" + std::to_string(i);
        const nlohmann::json& g = list[i];
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string() ||
            g["name"].get<std::string>().empty()) {
            errors.push_back(at + ": a group needs a non-empty \"name\"");
            continue;
        }
        std::string name = g["name"].get<std::string>();
        if (mixer->findGroup(name)) {
            errors.push_back(at + "/name: group '" + name + "' is defined twice");
            continue;
        }
        float volume = 1.0f;
        if (g.contains("volume")) {
            // Above ten times (+20 dB) a group only turns the mix into noise for the limiter to crush.
            if (!g["volume"].is_number() || g["volume"].get<double>() < 0 || g["volume"].get<double>() > 10) {
                errors.push_back(at + "/volume: expected a number from 0 to 10");
                continue;
            }
            volume = g["volume"].get<float>();
        }
        const AudioMixerGroup* parent = nullptr;
        if (g.contains("parent")) {
            const nlohmann::json& p = g["parent"];
            // The raw pointer outlives the temporary handle: the mixer holds each group in its own
            // allocation, so growth of the vector does not move it. A group naming itself is not
            // found, as it is added last.
            parent = p.is_string() ? mixer->findGroup(p.get<std::string>()).get() : nullptr;
            if (!parent) {
                errors.push_back(at + "/parent: expected the name of a group listed earlier");
                continue;
            }
        }
        // Keys starting with an underscore pass without a message. An unknown key fails the file,
        // yet the group is still added, so its children cause no further errors.
        for (const auto& [key, value] : g.items()) {
            if (key != "name" && key != "volume" && key != "parent" && key.rfind('_', 0) != 0)
                errors.push_back(at + "/" + key + ": unknown key (a group has name, parent and volume)");
        }
        mixer->groups_.push_back(std::make_unique<AudioMixerGroup>(std::move(name), volume, parent));
    }
    if (errors.size() != before) return nullptr;
    return mixer;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::findGroup(std::string_view name) {
    for (const auto& g : groups_)
        if (g->name() == name) {
            // The group shares ownership with its mixer: a source routed to it keeps the whole mixer alive.
            return std::shared_ptr<AudioMixerGroup>(shared_from_this(), g.get());
        }
    return nullptr;
}

// Splits at the last slash: "a/b/c" means group "c" of the mixer at "a/b". A path without a slash
// gives null.
std::shared_ptr<AudioMixerGroup> AudioMixer::loadGroup(Resources& resources, std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return nullptr;
    auto mixer = resources.load<AudioMixer>(path.substr(0, slash));
    return mixer ? mixer->findGroup(path.substr(slash + 1)) : nullptr;
}

// Only a JSON null clears `out`; a value that is no string or names no group leaves it as it was.
void readField(const nlohmann::json& j, std::shared_ptr<AudioMixerGroup>& out, LoadContext& ctx) {
    if (jsonIsNull(j)) {
        out.reset();
        return;
    }
    auto path = jsonString(j, ctx);
    if (!path) return;
    auto group = AudioMixer::loadGroup(ctx.resources(), *path);
    if (!group) {
        ctx.error("no mixer group '" + *path + "' (expected \"<mixer path>/<group name>\")");
        return;
    }
    out = std::move(group);
}

}  // namespace engine
