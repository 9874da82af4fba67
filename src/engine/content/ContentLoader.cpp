#include "engine/content/ContentLoader.h"

#include <nlohmann/json.hpp>

#include "engine/content/ContentRules.h"
#include "engine/content/Includes.h"
#include "engine/content/JsonText.h"
#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

/// A scene file as read: parsed, its parts included, with the problems found doing so. Kept by the resources
/// like any asset, since every next level, retry and skip loads the same scene again, and read again when
/// any of its files is not found where and as it was.
struct SceneDocument {
    bool read = false;
    std::optional<Json> json;
    std::vector<ContentError> errors;
    IncludeOrigins origins;

    /// True when `source` (one of `origins.sources()`) is still found where and as it was.
    static bool current(const Resources& resources, const IncludeOrigins::Source& source) {
        auto full = resources.resolve(source.name, {".json"});
        return full == source.fullPath && (full ? resources.readFile(*full) : std::nullopt) == source.text;
    }
    void readFrom(Resources& resources, const std::string& name) {
        errors.clear();
        origins = {};
        json = readScene(resources, name, errors, origins);
        read = true;
    }
};

/// A template read from a JSON file: parsed when it is first built (a scene that names the segments of ten
/// worlds pays at its load only for knowing that their files exist), then built from that on every
/// instantiation. A file that does not parse fails every build with the parser's reason.
class JsonTemplate final : public Template {
public:
    JsonTemplate(std::string name, std::string file, std::string fullPath)
        : name_(std::move(name)), file_(std::move(file)), fullPath_(std::move(fullPath)) {}
    const std::string& name() const override { return name_; }
    /// The file it was read from, relative to its content root, as its errors name it.
    const std::string& file() const { return file_; }
    Entity* build(Engine& engine, Entity* parent) const override;
    /// Builds and returns the root, or null with the problems appended to `errors`. `includer` is the file
    /// placing this instance (null when code instantiates it) and `depth` the number of entities above the
    /// instance in that load.
    Entity* buildChecked(Engine& engine, Entity* parent, std::vector<ContentError>& errors,
                         const LoadContext* includer = nullptr, int depth = 0) const;
    /// The parsed file; null, with why appended to `errors`, when it cannot be read or is not JSON.
    const Json* root(Resources& resources, std::vector<ContentError>& errors) const;

private:

    std::string name_;
    std::string file_;
    std::string fullPath_;
    mutable bool parsed_ = false;
    mutable std::optional<Json> root_;
    mutable std::vector<ContentError> parseErrors_;
};

Entity* buildEntity(const Json& j, Entity* parent, LoadContext& ctx, int depth);

bool isComment(const std::string& key) { return !key.empty() && key[0] == '_'; }

/// Runs `read`. A reader that throws (a class's own field reader, memory running out) fails the file like any
/// other problem, reported where it was, and the caller destroys what was built.
template <class Fn>
void guarded(LoadContext& ctx, Fn&& read) {
    try {
        read();
    } catch (const std::exception& ex) {
        ctx.error(std::string("cannot be read: ") + ex.what());
    }
}

constexpr NumberRange kPositionRange{-kMaxPosition, kMaxPosition};
constexpr NumberRange kRotationRange{-kMaxRotation, kMaxRotation};
constexpr NumberRange kScaleRange{-kMaxScale, kMaxScale};

void readTransformAndFlags(const Json& j, Entity& e, LoadContext& ctx, bool allowId) {
    for (const auto& [keyText, value] : j.items()) {
        // Compared as views: their lengths first, and most keys differ in length.
        const std::string_view key = keyText;
        if (key == "components" || key == "children") continue;
        LoadContext::Scope s = ctx.at(key);
        if (key == "name") {
            std::string name;
            readField(value, name, ctx);
            e.setName(name);
        } else if (key == "tag") {
            std::string tag;
            readField(value, tag, ctx);
            e.setTag(tag);
        } else if (key == "id") {
            if (!allowId) continue;
            if (auto id = jsonString(value, ctx)) ctx.defineId(*id, &e);
        } else if (key == "active") {
            bool active = true;
            readField(value, active, ctx);
            e.setActive(active);
        } else if (key == "layer") {
            if (value.is_number()) {
                int index = -1;
                const int last = std::max(0, static_cast<int>(Layers::names().size()) - 1);
                readField(value, index, ctx, NumberRange{0, static_cast<double>(last)});
                if (index >= 0) e.setLayer(index);
            } else if (auto name = jsonString(value, ctx)) {
                int index = Layers::index(*name);
                if (index < 0) ctx.error("unknown layer '" + *name + "'");
                else e.setLayer(index);
            }
        } else if (key == "position") {
            Vec3 p = e.localPosition();
            readField(value, p, ctx, kPositionRange);
            e.setLocalPosition(p);
        } else if (key == "rotation") {
            float r = e.localRotation();
            readField(value, r, ctx, kRotationRange);
            e.setLocalRotation(r);
        } else if (key == "scale") {
            if (value.is_number()) {
                float k = e.localScale().x;
                readField(value, k, ctx, kScaleRange);
                e.setLocalScale({k, k});
            } else {
                Vec2 sc = e.localScale();
                readField(value, sc, ctx, kScaleRange);
                e.setLocalScale(sc);
            }
        }
    }
}

void readComponents(const Json& list, Entity& e, LoadContext& ctx) {
    auto n = jsonArraySize(list, ctx);
    if (!n) return;
    for (size_t i = 0; i < *n; ++i) {
        LoadContext::Scope si = ctx.at(i);
        const Json& cj = list[i];
        if (!cj.is_object()) {
            ctx.error("expected a component object, found " + jsonPreview(cj));
            continue;
        }
        auto typeIt = cj.find("type");
        if (typeIt == cj.end() || !typeIt->is_string()) {
            ctx.error("a component needs \"type\": the name of its class");
            continue;
        }
        const std::string typeName = typeIt->get<std::string>();
        const ComponentType* type = ComponentTypes::find(typeName);
        if (!type) {
            LoadContext::Scope st = ctx.at("type");
            ctx.error("unknown component type '" + typeName + "'");
            continue;
        }
        Component* c = e.add(*type);
        for (const auto& [key, value] : cj.items()) {
            if (std::string_view(key) == "type" || isComment(key)) continue;
            LoadContext::Scope sk = ctx.at(key);
            if (std::string_view(key) == "enabled") {
                bool enabled = true;
                readField(value, enabled, ctx);
                c->setEnabled(enabled);
                continue;
            }
            const FieldInfo* field = type->findField(key);
            if (!field) {
                ctx.error("unknown field '" + key + "' of " + typeName);
                continue;
            }
            field->read(*c, value, ctx);
        }
    }
}

void readChildren(const Json& list, Entity& e, LoadContext& ctx, int depth) {
    auto n = jsonArraySize(list, ctx);
    if (!n) return;
    for (size_t i = 0; i < *n; ++i) {
        LoadContext::Scope s = ctx.at(i);
        buildEntity(list[i], &e, ctx, depth);
    }
}

Entity* buildTemplateInstance(const Json& j, Entity* parent, LoadContext& ctx, int depth) {
    std::string path;
    {
        LoadContext::Scope s = ctx.at("template");
        auto p = jsonString(j["template"], ctx);
        if (!p) return nullptr;
        path = *p;
    }
    auto tpl = ctx.resources().load<Template>(path);
    auto* json = dynamic_cast<const JsonTemplate*>(tpl.get());
    if (!json) {
        LoadContext::Scope s = ctx.at("template");
        ctx.error("no template '" + path + "'");
        return nullptr;
    }
    if (ctx.isBuilding(json->file())) {
        LoadContext::Scope s = ctx.at("template");
        ctx.error("template '" + path + "' includes itself: " + ctx.includeChain() + " -> " + json->file());
        return nullptr;
    }
    std::vector<ContentError> inner;
    Entity* e = json->buildChecked(ctx.engine(), parent, inner, &ctx, depth);
    for (ContentError& err : inner) ctx.error("in template '" + path + "': " + err.text());
    if (!e) return nullptr;
    for (const auto& [key, value] : j.items()) {
        if (std::string_view(key) == "template" || std::string_view(key) == "children" || isComment(key)) continue;
        static constexpr std::string_view allowed[] = {"name",  "tag",      "id",       "active",
                                                       "layer", "position", "rotation", "scale"};
        if (std::find(std::begin(allowed), std::end(allowed), std::string_view(key)) == std::end(allowed)) {
            LoadContext::Scope s = ctx.at(key);
            ctx.error("'" + key + "' cannot be set on a template instance (only name, tag, id, active, layer, "
                      "position, rotation, scale and children)");
        }
    }
    guarded(ctx, [&] {
        readTransformAndFlags(j, *e, ctx, true);
        if (auto it = j.find("children"); it != j.end()) {
            LoadContext::Scope s = ctx.at("children");
            readChildren(*it, *e, ctx, depth + 1);
        }
    });
    return e;
}

/// Reads the keys and components of an entity into `e`; returns its "children", which the caller builds.
const Json* readEntityOwn(const Json& j, Entity& e, LoadContext& ctx) {
    for (const auto& [key, value] : j.items()) {
        static constexpr std::string_view known[] = {"name",     "tag",   "id",         "active",  "layer",
                                                     "position", "rotation", "scale", "components", "children"};
        if (!isComment(key) && std::find(std::begin(known), std::end(known), std::string_view(key)) == std::end(known)) {
            LoadContext::Scope s = ctx.at(key);
            ctx.error("unknown entity key '" + key + "'");
        }
    }
    readTransformAndFlags(j, e, ctx, true);
    if (auto it = j.find("components"); it != j.end()) {
        LoadContext::Scope s = ctx.at("components");
        readComponents(*it, e, ctx);
    }
    auto it = j.find("children");
    return it != j.end() ? &*it : nullptr;
}

/// Builds the entity `j` (at `depth`, counting the entities above it in the load, those of including files
/// too) under `parent`. A template instance is built whole; an entity of the file itself is built without
/// its children, which `children` then points to (null: none, or none to build because it failed).
Entity* buildEntityOwn(const Json& j, Entity* parent, LoadContext& ctx, int depth, const Json*& children) {
    children = nullptr;
    if (!j.is_object()) {
        ctx.error("expected an entity object, found " + jsonPreview(j, 40));
        return nullptr;
    }
    if (depth >= kMaxEntityDepth) {
        ctx.error("entities nested deeper than " + std::to_string(kMaxEntityDepth) +
                  " levels, counting those of included templates");
        return nullptr;
    }
    if (j.contains("template")) return buildTemplateInstance(j, parent, ctx, depth);

    Entity* e = ctx.engine().createEntity("Entity", parent);
    guarded(ctx, [&] { children = readEntityOwn(j, *e, ctx); });
    return e;
}

Entity* buildEntity(const Json& j, Entity* parent, LoadContext& ctx, int depth) {
    const Json* children = nullptr;
    Entity* e = buildEntityOwn(j, parent, ctx, depth, children);
    if (children)
        guarded(ctx, [&] {
            LoadContext::Scope s = ctx.at("children");
            readChildren(*children, *e, ctx, depth + 1);
        });
    return e;
}

Entity* JsonTemplate::buildChecked(Engine& engine, Entity* parent, std::vector<ContentError>& errors,
                                   const LoadContext* includer, int depth) const {
    const Json* json = root(engine.resources(), errors);
    if (!json) return nullptr;
    LoadContext ctx(engine, file_, includer);
    Entity* root = buildEntity(*json, parent, ctx, depth);
    if (root) ctx.addRoot(root);
    ctx.resolve();
    if (!ctx.ok()) {
        errors.insert(errors.end(), ctx.errors().begin(), ctx.errors().end());
        if (root) engine.destroy(root);
        return nullptr;
    }
    return root;
}

Entity* JsonTemplate::build(Engine& engine, Entity* parent) const {
    std::vector<ContentError> errors;
    Entity* root = buildChecked(engine, parent, errors);
    for (const ContentError& e : errors) Log::error(e.text());
    return root;
}

std::optional<Json> parseFile(Resources& resources, const std::string& fullPath, std::vector<ContentError>& errors,
                              const std::string& shownName) {
    auto text = resources.readFile(fullPath);
    if (!text) {
        errors.push_back({shownName, "", "cannot read the file"});
        return std::nullopt;
    }
    return parseJson(*text, shownName, errors);
}

const Json* JsonTemplate::root(Resources& resources, std::vector<ContentError>& errors) const {
    if (!parsed_) {
        root_ = parseFile(resources, fullPath_, parseErrors_, file_);
        parsed_ = true;
    }
    if (!root_) errors.insert(errors.end(), parseErrors_.begin(), parseErrors_.end());
    return root_ ? &*root_ : nullptr;
}

}  // namespace

void installContentLoading(Engine& engine) {
    engine.resources().addLoader<Template>(
        {".json"}, [](const std::string& fullPath, Resources& resources) -> std::shared_ptr<Template> {
            // The template's name is its resource path: the full path minus root and extension. Its errors
            // name the file by that path too, as the scene's do ("templates/world1/Start.json").
            std::string name = resources.contentPath(fullPath);
            const std::string file = name;
            if (name.size() > 5) name.resize(name.size() - 5);
            return std::make_shared<JsonTemplate>(name, file, fullPath);
        });
    // An empty document, read at its first load (buildScene).
    engine.resources().addLoader<SceneDocument>(
        {".json"}, [](const std::string&, Resources&) { return std::make_shared<SceneDocument>(); });
    engine.setSceneBuilder(beginSceneFile);
}

namespace {

/// Reads "scenes/<name>.json" with its parts (Includes.h) and builds it a piece at a time: the document first,
/// then one entity of the file per piece (a template instance placed in it is one piece with all it holds),
/// depth first in file order as a recursive reader would, then its references a batch at a time. `built`
/// gets the root entities in file order: all that could be built, even when the file has problems (in
/// `errors`). The caller holds activation around it.
class SceneFileBuild {
public:
    SceneFileBuild(Engine& engine, std::string name)
        : engine_(engine), name_(std::move(name)), path_("scenes/" + name_ + ".json") {}

    /// Builds the next piece; true once the whole file is built.
    bool next() {
        switch (stage_) {
            case Stage::Check: check(); break;
            case Stage::Read: read(); break;
            case Stage::Entities: buildOne(); break;
            case Stage::Resolve:
                if (ctx_->resolveSome(kReferencesPerPiece)) {
                    errors_.insert(errors_.end(), ctx_->errors().begin(), ctx_->errors().end());
                    stage_ = Stage::Done;
                }
                break;
            case Stage::Done: break;
        }
        return stage_ == Stage::Done;
    }
    const std::vector<Entity*>& built() const { return built_; }
    std::vector<ContentError>& errors() { return errors_; }
    /// The scene as read (never null once the first piece is built); its `json` is empty when it cannot be
    /// read or parsed, and its `origins` tell which part holds what.
    const SceneDocument& document() const { return *doc_; }
    const std::string& path() const { return path_; }

private:
    // A reference costs a lookup and a small call; this many take about as long as one entity.
    static constexpr size_t kReferencesPerPiece = 32;
    enum class Stage { Check, Read, Entities, Resolve, Done };
    /// Entities of one array under way: the file's "entities", or an entity's "children".
    struct Level {
        const Json* list;
        size_t next;
        size_t count;
        Entity* parent;
        int depth;
        int pathSteps;  // steps of the JSON pointer that the level entered
    };

    /// Looks at one file of the scene as read last time, a piece each (the screens alone are 110 KB): the
    /// document is read again as soon as one is not found where and as it was.
    void check() {
        if (!doc_) {
            doc_ = engine_.resources().load<SceneDocument>("scenes/" + name_);
            if (!doc_) doc_ = std::make_shared<SceneDocument>();  // no such scene: not kept
            if (!doc_->read) stage_ = Stage::Read;
            return;
        }
        const std::vector<IncludeOrigins::Source>& sources = doc_->origins.sources();
        if (checked_ < sources.size() && SceneDocument::current(engine_.resources(), sources[checked_])) {
            ++checked_;
            return;
        }
        if (checked_ < sources.size()) doc_->read = false;
        stage_ = Stage::Read;
    }

    void read() {
        if (!doc_->read) doc_->readFrom(engine_.resources(), name_);
        errors_.insert(errors_.end(), doc_->errors.begin(), doc_->errors.end());
        if (!doc_->json) {
            stage_ = Stage::Done;
            return;
        }
        const Json& json = *doc_->json;
        ctx_.emplace(engine_, path_);
        stage_ = Stage::Resolve;
        if (!json.is_object() || !json.contains("entities")) {
            ctx_->error("a scene is an object with \"entities\": [ ... ]");
            return;
        }
        const Json& list = json["entities"];
        ctx_->enter("entities");
        if (auto n = jsonArraySize(list, *ctx_)) {
            stack_.push_back({&list, 0, *n, nullptr, 0, 1});
            stage_ = Stage::Entities;
        } else {
            ctx_->leave();
        }
    }

    void buildOne() {
        LoadContext& ctx = *ctx_;
        Level& level = stack_.back();
        const size_t index = level.next++;
        const Json& j = (*level.list)[index];
        Entity* parent = level.parent;
        const int depth = level.depth;
        const bool root = stack_.size() == 1;
        ctx.enter(index);
        const Json* children = nullptr;
        Entity* e = buildEntityOwn(j, parent, ctx, depth, children);
        if (root && e) {
            built_.push_back(e);
            ctx.addRoot(e);
        }
        bool descended = false;
        if (children) {
            ctx.enter("children");
            std::optional<size_t> n = jsonArraySize(*children, ctx);
            if (n && *n > 0) {
                stack_.push_back({children, 0, *n, e, depth + 1, 2});
                descended = true;
            } else {
                ctx.leave();
            }
        }
        if (!descended) ctx.leave();
        // Levels whose last entity is built end here, so that the next piece starts on an entity.
        while (!stack_.empty() && stack_.back().next == stack_.back().count) {
            for (int i = 0; i < stack_.back().pathSteps; ++i) ctx.leave();
            stack_.pop_back();
        }
        if (stack_.empty()) stage_ = Stage::Resolve;
    }

    Engine& engine_;
    std::string name_;
    std::string path_;
    Stage stage_ = Stage::Check;
    std::shared_ptr<SceneDocument> doc_;
    size_t checked_ = 0;  // files of the document found as they were
    std::optional<LoadContext> ctx_;
    std::vector<Level> stack_;
    std::vector<Entity*> built_;
    std::vector<ContentError> errors_;
};

/// Builds the whole scene file at once; `build` holds what it built and found.
void buildWhole(SceneFileBuild& build) {
    while (!build.next()) {
    }
}

/// The problems of a built scene file, placed in the parts that hold them; when there is any, nothing built
/// of the file is kept.
std::vector<ContentError> keepWholeOrNothing(Engine& engine, SceneFileBuild& build) {
    std::vector<ContentError> errors = std::move(build.errors());
    for (ContentError& e : errors) build.document().origins.relocate(e, build.path());
    if (!errors.empty())
        for (Entity* e : build.built()) engine.destroy(e);
    return errors;
}

/// A scene loaded for play, a piece per call: a file with any problem logs every one of them and leaves
/// nothing of it.
class SceneLoadBuild final : public SceneBuild {
public:
    SceneLoadBuild(Engine& engine, const std::string& name) : engine_(engine), build_(engine, name) {}
    bool buildNext() override {
        if (!build_.next()) return false;
        std::vector<ContentError> errors = keepWholeOrNothing(engine_, build_);
        for (const ContentError& err : errors) Log::error(err.text());
        ok_ = errors.empty();
        return true;
    }
    bool succeeded() const override { return ok_; }

private:
    Engine& engine_;
    SceneFileBuild build_;
    bool ok_ = false;
};

/// The rules of every class built from `file` (`json` its content, `roots` what was built from it).
void runRules(Engine& engine, const std::string& file, const Json& json, std::vector<const Entity*> roots,
              std::vector<ContentError>& errors) {
    RuleContext rules(engine, file, json, std::move(roots));
    rules.runRules();
    errors.insert(errors.end(), rules.problems().begin(), rules.problems().end());
}

}  // namespace

std::vector<ContentError> loadSceneFile(Engine& engine, const std::string& name) {
    engine.holdActivation();
    SceneFileBuild build(engine, name);
    buildWhole(build);
    std::vector<ContentError> errors = keepWholeOrNothing(engine, build);
    engine.releaseActivation();
    return errors;
}

std::unique_ptr<SceneBuild> beginSceneFile(Engine& engine, const std::string& name) {
    return std::make_unique<SceneLoadBuild>(engine, name);
}

std::vector<ContentError> checkSceneFile(Engine& engine, const std::string& name) {
    engine.holdActivation();
    SceneFileBuild build(engine, name);
    buildWhole(build);
    std::vector<ContentError> errors = std::move(build.errors());
    if (build.document().json)
        runRules(engine, build.path(), *build.document().json, {build.built().begin(), build.built().end()},
                 errors);
    for (ContentError& e : errors) build.document().origins.relocate(e, build.path());
    for (Entity* e : build.built()) engine.destroy(e);
    engine.releaseActivation();
    return errors;
}

std::vector<ContentError> checkTemplate(Engine& engine, const std::string& path) {
    std::vector<ContentError> errors;
    auto tpl = engine.resources().load<Template>(path);
    auto* json = dynamic_cast<const JsonTemplate*>(tpl.get());
    if (!json) {
        // The loader logged why; read the file again to tell the caller too.
        auto full = engine.resources().resolve(path, {".json"});
        if (!full || parseFile(engine.resources(), *full, errors, path + ".json"))
            errors.push_back({path + ".json", "", "no template (the file is missing or is no template)"});
        return errors;
    }
    engine.holdActivation();
    Entity* scratch = engine.createEntity("validation");
    if (Entity* root = json->buildChecked(engine, scratch, errors))
        runRules(engine, json->file(), *json->root(engine.resources(), errors), {root}, errors);
    engine.destroy(scratch);
    engine.releaseActivation();
    return errors;
}

}  // namespace engine
