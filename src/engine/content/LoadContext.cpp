/*
 * Keeps a stack of keys and indexes while a content file is read, so that a problem can be
 * recorded with its place in the file. References to entities are queued together with the pointer
 * current at that moment, because the path has moved on by the time they are resolved. Once the
 * ids and root entities are registered, `resolve` or repeated `resolveSome` calls work through the
 * queue, trying ids first and name paths second. Failures are added to the error list and do not
 * stop the rest.
 */
#include "engine/content/LoadContext.h"

#include "engine/core/Engine.h"

namespace engine {

// A problem at the top of the file has an empty pointer and prints as "a.json:/: message".
std::string ContentError::text() const { return file + ":" + (pointer.empty() ? "/" : pointer) + ": " + message; }

Resources& LoadContext::resources() const { return engine_.resources(); }

bool LoadContext::isBuilding(const std::string& file) const {
    for (const LoadContext* c = this; c; c = c->includer_)
        if (c->file_ == file) return true;
    return false;
}

std::string LoadContext::includeChain() const {
    std::string chain = file_;
    for (const LoadContext* c = includer_; c; c = c->includer_) chain = c->file_ + " -> " + chain;
    return chain;
}

void LoadContext::error(std::string message) { errors_.push_back({file_, pointer(), std::move(message)}); }

// Escapes in a single pass, so the "~" of an escape just written is not escaped again: "a/b~c"
// becomes "a~1b~0c".
std::string jsonPointerKey(std::string_view key) {
    std::string out;
    for (char ch : key) {
        if (ch == '~')
            out += "~0";
        else if (ch == '/')
            out += "~1";
        else
            out += ch;
    }
    return out;
}

std::string LoadContext::pointer() const {
    // Asked for every deferred reference, not only for problems: built in place, a key escaped only when it
    // needs it.
    std::string p;
    for (const std::string& part : path_) {
        p += '/';
        if (part.find_first_of("~/") == std::string::npos)
            p += part;
        else
            p += jsonPointerKey(part);
    }
    return p;
}

LoadContext::Scope LoadContext::at(std::string_view key) {
    enter(key);
    return Scope(*this);
}

LoadContext::Scope LoadContext::at(size_t index) {
    enter(index);
    return Scope(*this);
}

void LoadContext::defineId(const std::string& id, Entity* entity) {
    // `emplace` keeps the existing entry, so after a duplicate, references still reach the first
    // entity with that id.
    if (!ids_.emplace(id, entity).second) error("duplicate id '" + id + "'");
}

void LoadContext::deferEntity(std::string id, std::function<std::string(Entity*)> assign) {
    deferred_.push_back({std::move(id), pointer(), std::move(assign)});
}

Entity* LoadContext::findByPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Entity* root : roots_) {
        if (root->name() != head) continue;
        Entity* e = root;
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        while (e && !rest.empty()) {
            size_t s = rest.find('/');
            e = e->findChild(rest.substr(0, s));
            rest = s == std::string_view::npos ? std::string_view{} : rest.substr(s + 1);
        }
        // Roots may share a name: when the path breaks off under one, the next root of that name
        // is tried.
        if (e) return e;
    }
    return nullptr;
}

void LoadContext::resolve() {
    // Assignments may queue more references: with 3 queued and one added meanwhile, the first pass
    // handles 3 and returns false, and the second handles the fourth.
    while (!resolveSome(deferred_.size())) {
    }
}

bool LoadContext::resolveSome(size_t count) {
    for (; count > 0 && resolved_ < deferred_.size(); --count) {
        // Moved out: an assignment that asks for another reference may grow the list.
        Deferred d = std::move(deferred_[resolved_++]);
        Entity* e = nullptr;
        if (auto it = ids_.find(d.id); it != ids_.end())
            e = it->second;
        else
            e = findByPath(d.id);
        if (!e) {
            errors_.push_back({file_, d.pointer, "no entity with id or path '" + d.id + "' in this file"});
            continue;
        }
        std::string problem;
        try {
            problem = d.assign(e);
        } catch (const std::exception& ex) {
            problem = std::string("cannot be set: ") + ex.what();
        }
        if (!problem.empty()) errors_.push_back({file_, d.pointer, std::move(problem)});
    }
    // The list and its index are reset together, and only when nothing is left, so `resolved_`
    // stays valid between partial calls.
    if (resolved_ < deferred_.size()) return false;
    deferred_.clear();
    resolved_ = 0;
    return true;
}

}  // namespace engine
