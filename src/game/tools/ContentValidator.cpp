#include "game/tools/ContentValidator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/audio/AudioMixer.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRules.h"
#include "engine/content/Includes.h"
#include "engine/content/JsonText.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/AdSdk.h"
#include "engine/skeleton/SkeletonData.h"
#include "game/course/Node.h"
#include "game/course/NodeContainer.h"
#include "game/flow/GameController.h"
#include "game/tools/ToolEngine.h"

namespace game {

namespace {

namespace fs = std::filesystem;
using engine::ContentError;
using engine::Entity;
using Json = nlohmann::json;

constexpr const char* kSceneFile = "scenes/MainGame.json";

/// How a segment meets its neighbours in depth: the first node's depth from the origin, the step from the
/// last node to the end point, and whether the leg leaving the last node is straight.
struct Seam {
    float in = 0, out = 0;
    bool straightOut = false;
};

/// What a template in one of the controller's lists has to be.
enum class Role { Start, End, Middle, BossArena, Decoration, Enemy, Boss };

bool isDescendant(const Entity* e, const Entity* root) {
    for (; e; e = e->parent())
        if (e == root) return true;
    return false;
}

std::string format(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Readers of the scene's JSON that take a value of the wrong type as missing: the loader reports it.

/// The string at `key` of an object, or "".
std::string textOf(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

/// The boolean at `key` of an object, or `fallback`.
bool flagOf(const Json& object, const char* key, bool fallback) {
    auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

/// The number at `key` of an object when a float holds it, or `fallback`.
float numberOf(const Json& object, const char* key, float fallback) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number() || !(std::fabs(it->get<double>()) <= 3.4e38)) return fallback;
    return it->get<float>();
}

/// A problem that a settings reader words as text ("<source>: /pointer: message", "<source>:/pointer:
/// message" or "<source>: message"), as a problem of `file`.
ContentError problemOf(const std::string& file, const std::string& source, std::string text) {
    if (text.rfind(source, 0) == 0) text.erase(0, source.size());
    if (text.rfind(":", 0) == 0) text.erase(0, 1);
    if (text.rfind(" ", 0) == 0) text.erase(0, 1);
    std::string pointer;
    if (size_t end = text.find(": "); text.rfind("/", 0) == 0 && end != std::string::npos) {
        pointer = text.substr(0, end);
        text.erase(0, end + 2);
    }
    if (pointer == "/") pointer.clear();
    return {file, pointer, text};
}

class Checker {
  public:
    Checker(engine::Engine& eng, std::string contentDir) : eng_(eng), dir_(std::move(contentDir)) {
        if (auto* rs = eng.findSystem<engine::RenderSystem>()) atlas_ = &rs->atlas();
    }

    std::vector<ContentError> run() {
        // Every check reads wrong types and sizes as problems; this only keeps a fault of the validator's own
        // from ending the program without a word.
        try {
            checkFiles();
            checkScene();
        } catch (const std::exception& e) {
            add("", "", std::string("the check stopped early: ") + e.what());
        }
        return std::move(problems_);
    }

  private:
    void add(std::string file, std::string pointer, std::string message) {
        problems_.push_back({std::move(file), std::move(pointer), std::move(message)});
    }

    /// The JSON of a content file (path with extension), or nothing when it cannot be read or parsed
    /// (the loaders report that).
    std::optional<Json> readJson(const std::string& rel) const {
        std::string text;
        if (!readText(rel, text)) return std::nullopt;
        std::vector<ContentError> reportedByTheLoader;
        return engine::parseJson(text, rel, reportedByTheLoader);
    }

    /// The text of a content file (path with extension); false when it cannot be read.
    bool readText(const std::string& rel, std::string& text) const {
        std::ifstream in(fs::path(dir_) / rel, std::ios::binary);
        if (!in) return false;
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
        return true;
    }

    /// Relative paths without extension of the ".json" files under a folder of the content, sorted.
    std::vector<std::string> filesUnder(const std::string& folder) const {
        std::vector<std::string> out;
        std::error_code ec;
        fs::path base = fs::path(dir_) / folder;
        if (!fs::is_directory(base, ec)) return out;
        for (const auto& entry : fs::recursive_directory_iterator(base, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                out.push_back(fs::relative(entry.path(), dir_).replace_extension("").generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }

    bool knownSprite(const std::string& name) const { return !atlas_ || atlas_->find(name); }

    // ------------------------------------------------------------ what the loaders read

    void checkFiles() {
        checkSettings();
        // Every template the game may place: the level's parts and the screens' (a list cell).
        for (const char* folder : {"templates", "ui"})
            for (const std::string& rel : filesUnder(folder)) append(engine::checkTemplate(eng_, rel));
        append(engine::checkTemplate(eng_, "SoundManager/SoundManager"));
        checkSoundManager();
        for (const std::string& rel : filesUnder("skeletons")) {
            std::string text;
            readText(rel + ".json", text);
            std::vector<ContentError> errors;
            engine::SkeletonData::parse(text, rel + ".json", errors);
            append(errors);
        }
        // A scene's parts (scenes/<Name>/...) are checked with the scene that includes them.
        for (const std::string& rel : filesUnder("scenes"))
            if (fs::path(rel).parent_path() == "scenes")
                append(engine::checkSceneFile(eng_, fs::path(rel).filename().string()));
        if (!fs::exists(fs::path(dir_) / kSceneFile)) add(kSceneFile, "", "the scene MainGame is missing");
    }

    /// The sound manager builds itself from its template; a second SoundManager there would destroy the
    /// first, and the game would run silent.
    void checkSoundManager() {
        const std::string file = "SoundManager/SoundManager.json";
        auto json = readJson(file);
        if (!json || !json->is_object()) return;  // reported by the loader
        int managers = 0;
        if (auto comps = json->find("components"); comps != json->end() && comps->is_array())
            for (const Json& c : *comps) managers += c.is_object() && textOf(c, "type") == "SoundManager";
        if (managers != 1)
            add(file, "/components",
                "the sound manager's template needs exactly one SoundManager on its root (holds " +
                    std::to_string(managers) + ")");
    }

    /// The files the game reads outside the scene: physics, ads, the mixers and the sprite recipes, each
    /// through the parser the game reads it with.
    void checkSettings() {
        std::string text;
        if (!readText("physics.json", text)) {
            add("physics.json", "", "cannot read the file (the game would know only the \"Default\" layer)");
        } else {
            std::vector<ContentError> errors;
            engine::PhysicsSettings::parse(text, "physics.json", errors);
            append(errors);
        }
        if (!readText("ads.json", text)) {
            add("ads.json", "", "cannot read the file (the game would show no videos)");
        } else if (auto ads = engine::AdSdk::parseSettings(text, "ads.json"); !ads.error.empty()) {
            problems_.push_back(problemOf("ads.json", "ads.json", ads.error));
        }
        std::error_code ec;
        std::vector<std::string> mixers;
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name.size() > 11 && name.ends_with(".mixer.json"))
                mixers.push_back(fs::relative(entry.path(), dir_).generic_string());
        }
        std::sort(mixers.begin(), mixers.end());
        for (const std::string& rel : mixers) {
            std::vector<std::string> errors;
            readText(rel, text);
            engine::AudioMixer::fromJson(text, rel, errors);
            for (const std::string& e : errors) problems_.push_back(problemOf(rel, rel, e));
        }
        auto recipes = eng_.resources().resolve("sprites", {".json"});
        if (!recipes)
            add("sprites.json", "", "no sprite recipes: the file is missing");
        else if (atlas_)
            for (const std::string& e : atlas_->errors())
                problems_.push_back(problemOf("sprites.json", *recipes, e));
    }

    void append(const std::vector<ContentError>& errors) {
        problems_.insert(problems_.end(), errors.begin(), errors.end());
    }

    // ------------------------------------------------------------ the scene

    struct Found {
        const Json* entity = nullptr;
        std::string pointer;
        const Json* component = nullptr;
        std::string componentPointer;
    };

    /// Visits every entity of the scene JSON with its JSON pointer.
    static void forEachEntity(const Json& entity, const std::string& pointer,
                              const std::function<void(const Json&, const std::string&)>& fn) {
        if (!entity.is_object()) return;
        fn(entity, pointer);
        if (auto it = entity.find("children"); it != entity.end() && it->is_array())
            for (size_t i = 0; i < it->size(); ++i)
                forEachEntity((*it)[i], pointer + "/children/" + std::to_string(i), fn);
    }

    /// The first entity carrying a component of `type`.
    static Found findComponent(const Json& scene, const std::string& type) {
        Found found;
        const Json& entities = scene["entities"];
        for (size_t i = 0; i < entities.size() && !found.entity; ++i)
            forEachEntity(entities[i], "/entities/" + std::to_string(i),
                          [&](const Json& e, const std::string& p) {
                              if (found.entity) return;
                              auto comps = e.find("components");
                              if (comps == e.end() || !comps->is_array()) return;
                              for (size_t c = 0; c < comps->size(); ++c)
                                  if ((*comps)[c].is_object() && textOf((*comps)[c], "type") == type) {
                                      found = {&e, p, &(*comps)[c], p + "/components/" + std::to_string(c)};
                                      return;
                                  }
                          });
        return found;
    }

    void checkScene() {
        // The scene with its parts, as the loader reads it; each problem goes to the part that holds it.
        std::vector<ContentError> reportedByTheLoader;
        engine::IncludeOrigins origins;
        auto scene = engine::readScene(eng_.resources(), "MainGame", reportedByTheLoader, origins);
        size_t first = problems_.size();
        checkSceneJson(scene);
        for (size_t i = first; i < problems_.size(); ++i) origins.relocate(problems_[i], kSceneFile);
    }

    void checkSceneJson(const std::optional<Json>& scene) {
        if (!scene || !scene->contains("entities") || !(*scene)["entities"].is_array())
            return;  // reported by the loader
        bool mapObjects = false, lazer = false;
        const Json& entities = (*scene)["entities"];
        for (size_t i = 0; i < entities.size(); ++i)
            forEachEntity(entities[i], "/entities/" + std::to_string(i),
                          [&](const Json& e, const std::string&) {
                              mapObjects = mapObjects || textOf(e, "name") == "MapObjects";
                              lazer = lazer || textOf(e, "tag") == "Lazer";
                          });
        if (!mapObjects)
            add(kSceneFile, "/entities", "no entity named \"MapObjects\" to build the level under");
        requireTagged(*scene, "PlayerController", "Player");
        requireTagged(*scene, "GameController", "GameController");
        requireTagged(*scene, "AdManager", "AdManager");
        if (!lazer) add(kSceneFile, "/entities", "no entity tagged \"Lazer\" for the aim line");
        Found controller = findComponent(*scene, "GameController");
        if (controller.component) checkController(*controller.component, controller.componentPointer, *scene);
    }

    void requireTagged(const Json& scene, const std::string& type, const std::string& tag) {
        Found f = findComponent(scene, type);
        if (!f.entity)
            add(kSceneFile, "/entities", "no " + type + " in the scene");
        else if (textOf(*f.entity, "tag") != tag)
            add(kSceneFile, f.pointer + "/tag",
                "the " + type + " must be on an entity tagged \"" + tag + "\"");
    }

    // ------------------------------------------------------------ the controller's lists

    /// The templates a list field names (null where a path does not load: the loader reports those).
    GameController::TemplateList templatesOf(const Json& json, const std::string& field) {
        GameController::TemplateList out;
        auto it = json.find(field);
        if (it == json.end() || !it->is_array()) return out;
        for (const Json& path : *it)
            out.push_back(path.is_string() ? eng_.resources().load<engine::Template>(path.get<std::string>())
                                           : nullptr);
        return out;
    }

    void checkController(const Json& json, const std::string& pointer, const Json& scene) {
        minDistance_ = numberOf(json, "minDistance", GameController::kDefaultMinDistance);
        if (!(minDistance_ > 0)) add(kSceneFile, pointer + "/minDistance", "must be positive");
        auto bg = json.find("bgList");
        if (bg == json.end() || !bg->is_array() || bg->empty())
            add(kSceneFile, pointer + "/bgList", "needs one background picture per world");
        else
            for (size_t i = 0; i < bg->size(); ++i)
                if ((*bg)[i].is_string() && !knownSprite((*bg)[i].get<std::string>()))
                    add(kSceneFile, pointer + "/bgList/" + std::to_string(i),
                        "no sprite '" + (*bg)[i].get<std::string>() + "' in the atlas");
        for (const char* icon : {"Icon map 1", "Icon map 2", "Icon map 3", "Icon map 4"})
            if (!knownSprite(icon))
                add("sprites.json", "/sprites", std::string("no sprite '") + icon + "' for the world icons");
        for (const char* field : {"currentBackground", "mainCamera"})
            if (!json.contains(field) || json[field].is_null())
                add(kSceneFile, pointer + "/" + field, "is not set");
        checkBossBar(json, scene);

        for (int w = 0; w < GameController::kWorldListCount; ++w) {
            std::string n = std::to_string(w + 1);
            std::string segmentsField = "world" + n + "Templates", bossField = "bossWorld" + n + "Templates";
            std::string decorationField = "world" + n + "BackgroundTemplates";
            auto segments = checkList(templatesOf(json, segmentsField), pointer + "/" + segmentsField, 3,
                                      "a start, an end and at least one middle segment", [](size_t i) {
                                          return i == 0 ? Role::Start : i == 1 ? Role::End : Role::Middle;
                                      });
            auto arenas = checkList(templatesOf(json, bossField), pointer + "/" + bossField, 1,
                                    "a boss arena", [](size_t) { return Role::BossArena; });
            checkSeams(segments, arenas, pointer + "/" + segmentsField);
            checkList(templatesOf(json, decorationField), pointer + "/" + decorationField, 1,
                      "a background decoration", [](size_t) { return Role::Decoration; });
        }
        checkList(templatesOf(json, "enemyTemplates"), pointer + "/enemyTemplates", 1, "an enemy",
                  [](size_t) { return Role::Enemy; });
        checkList(templatesOf(json, "enemyFaceRightTemplates"), pointer + "/enemyFaceRightTemplates", 1,
                  "an enemy facing right", [](size_t) { return Role::Enemy; });
        checkList(templatesOf(json, "bossTemplates"), pointer + "/bossTemplates", 1, "a boss",
                  [](size_t) { return Role::Boss; });
    }

    void checkBossBar(const Json& json, const Json& scene) {
        auto it = json.find("bossHPBar");
        if (it == json.end() || !it->is_string()) return;
        std::string id = *it;
        const Json& entities = scene["entities"];
        for (size_t i = 0; i < entities.size(); ++i)
            forEachEntity(
                entities[i], "/entities/" + std::to_string(i), [&](const Json& e, const std::string& p) {
                    if ((textOf(e, "id") == id || textOf(e, "name") == id) && flagOf(e, "active", true))
                        add(kSceneFile, p + "/active",
                            "the boss health bar must be inactive until a boss is present");
                });
    }

    /// Checks each template of a list; returns the seams of the segments among them, by position.
    std::vector<std::optional<Seam>> checkList(const GameController::TemplateList& list,
                                               const std::string& pointer, size_t minimum,
                                               const std::string& needs,
                                               const std::function<Role(size_t)>& roleOf) {
        std::vector<std::optional<Seam>> seams(list.size());
        if (list.size() < minimum)
            add(kSceneFile, pointer, "needs " + needs + " (holds " + std::to_string(list.size()) + ")");
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]) seams[i] = checkTemplate(*list[i], roleOf(i));
        return seams;
    }

    /// Any segment may follow the start or a middle; the player's straight leg across each such seam
    /// must leave less than minDistance of depth.
    void checkSeams(const std::vector<std::optional<Seam>>& segments,
                    const std::vector<std::optional<Seam>>& arenas, const std::string& pointer) {
        auto check = [&](const std::optional<Seam>& a, const std::optional<Seam>& b,
                         const std::string& what) {
            if (!a || !b || !a->straightOut) return;
            float dz = std::fabs(a->out + b->in);
            if (dz >= minDistance_)
                add(kSceneFile, pointer,
                    what + ": the straight leg across the seam keeps a depth difference of " + format(dz) +
                        ", at least minDistance " + format(minDistance_));
        };
        // The start is followed by a middle or a boss arena, a middle by a middle or the end.
        for (size_t i = 0; i < segments.size(); ++i) {
            if (i == 1) continue;
            for (size_t j = i == 0 ? 2 : 1; j < segments.size(); ++j)
                check(segments[i], segments[j],
                      "element " + std::to_string(i) + " then " + std::to_string(j));
        }
        for (size_t k = 0; k < arenas.size() && !segments.empty(); ++k)
            check(segments[0], arenas[k], "the start then boss arena " + std::to_string(k));
    }

    /// Checks a template for its role; the seam of a segment that has nodes. What the template's own classes
    /// need was checked with the template itself; this is what the controller's list needs of it.
    std::optional<Seam> checkTemplate(const engine::Template& tpl, Role role) {
        if (role == Role::Decoration) return std::nullopt;  // anything that loads will do
        std::string file = tpl.name() + ".json";
        std::string key = file + "#" + std::to_string(static_cast<int>(role));
        if (auto it = checked_.find(key); it != checked_.end()) return it->second;
        std::optional<Seam> seam;
        Entity* scratch = eng_.createEntity("validation");
        if (Entity* e = eng_.instantiate(tpl, {0, 0, 0}, 0, scratch)) {
            std::optional<Json> json = readJson(file);
            if (!json) json = Json::object();
            engine::RuleContext rules(eng_, file, *json, {e});
            if (role == Role::Enemy)
                requireClass(*e, "Enemy1", "an enemy needs an Enemy1 component", rules);
            else if (role == Role::Boss)
                requireClass(*e, "Boss", "a boss needs a Boss component", rules);
            else
                seam = checkSegment(*e, role, rules);
            append(rules.problems());
        }
        eng_.destroy(scratch);
        checked_[key] = seam;
        return seam;
    }

    /// The list's templates are placed for what that class does (an enemy shoots back, a boss takes hits).
    static void requireClass(const Entity& root, const std::string& type, std::string message,
                             engine::RuleContext& rules) {
        const auto& components = root.components();
        if (std::none_of(components.begin(), components.end(),
                         [&](const auto& c) { return c->type().name == type; }))
            rules.report(root, "components", std::move(message));
    }

    std::optional<Seam> checkSegment(const Entity& root, Role role, engine::RuleContext& rules) {
        const NodeContainer* container = root.get<NodeContainer>();
        if (!container || root.tag() != "NodeContainer") {
            const std::string message =
                "a segment's root must be tagged NodeContainer and carry a NodeContainer";
            if (!container) {
                rules.report(root, "tag", message);
                return std::nullopt;
            }
            rules.report(*container, "", message);
        }
        // The container's own rules report the entries that are not nodes of the segment.
        std::vector<const Node*> nodes;
        for (const auto& ref : container->nodeList)
            if (const Node* node = ref.get(); node && isDescendant(&node->entity(), &root))
                nodes.push_back(node);
        if (nodes.empty()) return std::nullopt;

        for (size_t i = 0; i < nodes.size(); ++i) {
            const Node& n = *nodes[i];
            const std::string name = "node '" + n.entity().name() + "'";
            if (i + 1 < nodes.size() && !Node::isJump(n.animationType)) {
                float dz = std::fabs(n.entity().position().z - nodes[i + 1]->entity().position().z);
                if (dz >= minDistance_)
                    rules.report(n.entity(), "position",
                                 name + ": a straight leg to the next node keeps a depth difference of " +
                                     format(dz) + ", so the player never comes within minDistance " +
                                     format(minDistance_) + " of it");
            }
            if (role == Role::Start && n.isRepeat)
                rules.report(n, "isRepeat",
                             name +
                                 ": a start segment may hold no repeat node, or a boss level would loop "
                                 "back into it");
        }
        const Node& last = *nodes.back();
        if (role == Role::End && last.isRepeat)
            rules.report(last, "isRepeat",
                         "the end segment's last node repeats: a normal level would never end");
        if (role == Role::BossArena) {
            if (!last.isRepeat)
                rules.report(
                    last, "isRepeat",
                    "a boss arena's path must end in repeat nodes, or the level is won without the boss");
            bool marker = false;
            std::function<void(const Entity&)> find = [&](const Entity& e) {
                marker = marker || e.tag() == "BossSpawnPos";
                for (const Entity* c : e.children()) find(*c);
            };
            find(root);
            if (!marker) rules.report(root, "children", "a boss arena needs a BossSpawnPos marker");
        }
        Seam seam;
        seam.in = nodes.front()->entity().position().z - root.position().z;
        if (container->endPoint) seam.out = container->endPoint->position().z - last.entity().position().z;
        seam.straightOut = !Node::isJump(last.animationType);
        return seam;
    }

    engine::Engine& eng_;
    std::string dir_;
    const engine::SpriteAtlas* atlas_ = nullptr;
    std::vector<ContentError> problems_;
    std::map<std::string, std::optional<Seam>> checked_;
    float minDistance_ = GameController::kDefaultMinDistance;
};

}  // namespace

std::vector<ContentError> ContentValidator::validate(const std::vector<std::string>& roots) {
    if (roots.empty()) return {{"", "", "no content folder given"}};
    auto eng = makeToolEngine({roots, 1, nullptr});
    return Checker(*eng, roots.front()).run();
}

}  // namespace game
