// State of one content file being read: where we are in it (for error messages), the problems found,
// and entity references waiting for the whole file to exist.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class Entity;
class Resources;

/// `key` as one step of a JSON pointer: "~" written "~0", "/" written "~1".
std::string jsonPointerKey(std::string_view key);

/// One problem in a content file: the file, the JSON pointer inside it, and what was expected.
struct ContentError {
    std::string file;
    std::string pointer;
    std::string message;
    /// "file:/pointer: message"
    std::string text() const;
};

class LoadContext {
public:
    /// Reading `file`; `includer` is the context of the file whose template instance is being built from
    /// this one (null for a file loaded on its own) and must outlive this context.
    LoadContext(Engine& engine, std::string file, const LoadContext* includer = nullptr)
        : engine_(engine), file_(std::move(file)), includer_(includer) {}
    Engine& engine() const { return engine_; }
    Resources& resources() const;
    const std::string& file() const { return file_; }
    /// The context that includes this file as a template, or null.
    const LoadContext* includer() const { return includer_; }
    /// True when `file` is this file or one of those including it: building it again would never end.
    bool isBuilding(const std::string& file) const;
    /// The files from the outermost includer to this one, "a.json -> b.json".
    std::string includeChain() const;

    /// Records a problem at the current place.
    void error(std::string message);
    const std::vector<ContentError>& errors() const { return errors_; }
    bool ok() const { return errors_.empty(); }
    /// Current JSON pointer ("/entities/3/components/0/minDistance").
    std::string pointer() const;

    /// Enters a key or an index for the lifetime of the returned scope.
    class Scope {
    public:
        explicit Scope(LoadContext& ctx) : ctx_(ctx) {}
        ~Scope() { ctx_.leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadContext& ctx_;
    };
    [[nodiscard]] Scope at(std::string_view key);
    [[nodiscard]] Scope at(size_t index);
    /// Enters a key or an index until the matching `leave`: for a reader that walks the file over several
    /// calls, where no scope can span them.
    void enter(std::string_view key) { path_.emplace_back(key); }
    void enter(size_t index) { path_.push_back(std::to_string(index)); }
    void leave() { path_.pop_back(); }

    /// Names an entity of this file so references can find it.
    void defineId(const std::string& id, Entity* entity);
    /// A top-level entity of this file; references may also name entities by path from one ("Nodes/N1").
    void addRoot(Entity* entity) { roots_.push_back(entity); }
    /// Asks for `assign` to be called with the entity named `id` once the file is built. An unknown id, or
    /// a non-empty message returned by `assign`, is reported at the place of the reference.
    void deferEntity(std::string id, std::function<std::string(Entity*)> assign);
    /// Resolves every deferred reference.
    void resolve();
    /// Resolves up to `count` deferred references, in the order they were asked for; true once none is left.
    bool resolveSome(size_t count);

private:
    struct Deferred {
        std::string id;
        std::string pointer;
        std::function<std::string(Entity*)> assign;
    };
    Engine& engine_;
    std::string file_;
    const LoadContext* includer_;
    std::vector<std::string> path_;
    std::vector<ContentError> errors_;
    Entity* findByPath(std::string_view path) const;
    std::map<std::string, Entity*, std::less<>> ids_;
    std::vector<Entity*> roots_;
    std::vector<Deferred> deferred_;
    size_t resolved_ = 0;  // deferred_ before this index are resolved
};

}  // namespace engine
