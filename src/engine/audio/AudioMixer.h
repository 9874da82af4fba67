// A mixer loaded from content: named groups with volumes, each optionally routed into a parent group.
//
// File format ("<path>.mixer.json"):
//     {"groups": [{"name": "Master", "volume": 1},
//                 {"name": "Music", "parent": "Master", "volume": 0.8}]}
// A parent must be listed before its children. A source's output names a group as "<mixer path>/<group>",
// e.g. "SoundManager/GameMixer/Music".
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LoadContext;
class Resources;

class AudioMixerGroup {
  public:
    AudioMixerGroup(std::string name, float volume, const AudioMixerGroup* parent)
        : name_(std::move(name)), volume_(volume), parent_(parent) {}

    /// Name of the group within its mixer ("Music").
    const std::string& name() const { return name_; }
    /// Linear gain of this group alone, 1 = unchanged.
    float volume() const { return volume_; }
    /// Changes this group's gain; heard from the next frame on by every source routed through it.
    void setVolume(float volume) { volume_ = volume; }
    /// The group this one feeds into, or null for a top group.
    const AudioMixerGroup* parent() const { return parent_; }
    /// This group's gain times every ancestor's.
    float effectiveVolume() const;

  private:
    std::string name_;
    float volume_;
    const AudioMixerGroup* parent_;
};

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
  public:
    /// Parses a mixer file. On problems returns null and appends one message per problem (each naming
    /// `file` and the JSON pointer) to `errors`.
    static std::shared_ptr<AudioMixer> fromJson(std::string_view text, const std::string& file,
                                                std::vector<std::string>& errors);

    /// The group at "<mixer path>/<group>", loading the mixer through `resources`; null when either is
    /// missing.
    static std::shared_ptr<AudioMixerGroup> loadGroup(Resources& resources, std::string_view path);

    /// The group called `name`, kept alive together with its mixer, or null.
    std::shared_ptr<AudioMixerGroup> findGroup(std::string_view name);
    /// Groups in file order.
    const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return groups_; }

  private:
    AudioMixer() = default;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
};

/// Content reader of a group reference, "<mixer path>/<group>" (null clears it); lets `TypeBuilder::field`
/// take members of type `std::shared_ptr<AudioMixerGroup>`.
void readField(const nlohmann::json& j, std::shared_ptr<AudioMixerGroup>& out, LoadContext& ctx);

}  // namespace engine
