/*
 * Reads a scene's JSON and splices the keys of its part files into the objects that name them.
 * `readScene` finds, reads and parses the scene, then `expandIncludes` has an `Expander` walk it;
 * each part goes through the same walk, with origins of its own, before its keys are merged. The
 * chain of files being expanded is shared down the recursion and stops loops. Problems gather in
 * one error list while the walk goes on. The recorded origins later let `relocate` turn a pointer
 * into the merged document into a place in the part it came from.
 */
#include "engine/content/Includes.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/content/JsonText.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Matches whole pointer steps: "/entities/1" covers "/entities/1/tag" but not "/entities/10". An
// empty prefix covers every pointer.
bool under(const std::string& pointer, const std::string& prefix) {
    return pointer.compare(0, prefix.size(), prefix) == 0 &&
           (pointer.size() == prefix.size() || pointer[prefix.size()] == '/');
}

// Nesting of `j` (a scalar is 0), walked with a stack of its own.
int depthOf(const Json& j) {
    // Each object or array counts one level, even an empty one: {"a": [1]} gives 2.
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> stack{{&j, 0}};
    while (!stack.empty()) {
        auto [v, d] = stack.back();
        stack.pop_back();
        if (!v->is_structured()) continue;
        deepest = std::max(deepest, d + 1);
        for (const Json& child : *v) stack.push_back({&child, d + 1});
    }
    return deepest;
}

class Expander {
  public:
    Expander(Resources& resources, std::vector<ContentError>& errors)
        : resources_(resources), errors_(errors) {}

    /// Expands `doc` of `file`, whose origins go to `origins`; `chain` holds the files including it.
    void expand(Json& doc, const std::string& file, IncludeOrigins& origins,
                std::vector<std::string>& chain) {
        // On the chain only while its own content is walked, so a file can meet itself below but
        // two sibling objects may both include the same part.
        chain.push_back(file);
        walk(doc, "", 0, file, origins, chain);
        chain.pop_back();
    }

  private:
    void error(const std::string& file, const std::string& pointer, std::string message) {
        errors_.push_back({file, pointer, std::move(message)});
    }

    void walk(Json& j, const std::string& pointer, int depth, const std::string& file,
              IncludeOrigins& origins, std::vector<std::string>& chain) {
        if (j.is_object()) {
            if (auto it = j.find("include"); it != j.end()) {
                // Taken out before merging, so that "include" never stays behind as a key of the
                // finished object, even when the include fails.
                Json paths = std::move(*it);
                j.erase(it);
                include(j, paths, pointer, depth, file, origins, chain);
            }
            // This also visits the keys just merged in. They hold no "include" any more, as their
            // part was expanded before the merge.
            for (auto& [key, value] : j.items())
                walk(value, pointer + "/" + jsonPointerKey(key), depth + 1, file, origins, chain);
        } else if (j.is_array()) {
            for (size_t i = 0; i < j.size(); ++i)
                walk(j[i], pointer + "/" + std::to_string(i), depth + 1, file, origins, chain);
        }
    }

    void include(Json& into, const Json& paths, const std::string& pointer, int depth,
                 const std::string& file, IncludeOrigins& origins, std::vector<std::string>& chain) {
        const std::string at = pointer + "/include";
        std::vector<std::string> names;
        if (paths.is_string()) names.push_back(paths.get<std::string>());
        if (paths.is_array())
            for (const Json& p : paths)
                if (p.is_string()) names.push_back(p.get<std::string>());
        // One entry that is not a string rejects the whole list: ["a", 3] yields one name for two
        // entries. An empty list is an error as well.
        if (names.empty() || (paths.is_array() && names.size() != paths.size())) {
            error(file, at,
                  "\"include\" takes a content path or a list of them, found " + jsonPreview(paths));
            return;
        }
        // Which part set each key brought in so far.
        std::map<std::string, std::string> broughtBy;
        for (const std::string& name : names) {
            const std::string part = name + ".json";
            // The chain holds names with ".json", the scene's among them, so the comparison uses
            // `part`. If parts/a.json names "parts/a", the message ends in "parts/a.json ->
            // parts/a.json".
            if (std::find(chain.begin(), chain.end(), part) != chain.end()) {
                std::string loop;
                for (const std::string& f : chain) loop += f + " -> ";
                error(file, at, "part '" + name + "' includes itself: " + loop + part);
                continue;
            }
            if (static_cast<int>(chain.size()) >= kMaxIncludeDepth) {
                error(file, at, "parts included deeper than " + std::to_string(kMaxIncludeDepth) + " levels");
                continue;
            }
            auto full = resources_.resolve(name, {".json"});
            auto text = full ? resources_.readFile(*full) : std::nullopt;
            // Recorded before the check for missing text, so that a part which was not found is
            // also listed and its later appearance can be noticed.
            origins.addSource({name, full, text});
            if (!text) {
                error(file, at, "no part '" + name + "' to include");
                continue;
            }
            auto parsed = parseJson(*text, part, errors_);
            if (!parsed) continue;
            if (!parsed->is_object()) {
                error(part, "", "a part is one object, found " + jsonPreview(*parsed));
                continue;
            }
            // Pointers in `inner` start at the part's root; they are shifted to the including
            // object once a key is accepted.
            IncludeOrigins inner;
            expand(*parsed, part, inner, chain);
            for (const IncludeOrigins::Source& source : inner.sources()) origins.addSource(source);
            // Each file may be shallow enough alone and still be too deep where it lands. The
            // part's root takes the place of the including object, so a part 3 levels deep in an
            // object inside 2 containers makes 5. Measured after expansion, so that parts of parts
            // count.
            if (depth + depthOf(*parsed) > kMaxJsonDepth) {
                error(file, at,
                      "part '" + name + "' nests deeper than " + std::to_string(kMaxJsonDepth) +
                          " levels where it is included");
                continue;
            }
            for (auto& [key, value] : parsed->items()) {
                // Asked before `into.contains`, because a key from an earlier part is in `into` by
                // now and would be blamed on the including file. On either clash the first value
                // stays.
                if (auto other = broughtBy.find(key); other != broughtBy.end()) {
                    error(file, at, "'" + key + "' is set in both " + other->second + " and " + part);
                    continue;
                }
                if (into.contains(key)) {
                    error(file, pointer + "/" + jsonPointerKey(key),
                          "'" + key + "' is set both here and in " + part);
                    continue;
                }
                broughtBy[key] = part;
                const std::string keyPointer = "/" + jsonPointerKey(key);
                // For an object at "/entities/3", the key "tag" is recorded as "/entities/3/tag",
                // held in the part at "/tag".
                origins.add(pointer + keyPointer, part, keyPointer);
                // Adds the finer origins below this key, so that a value from a part of a part is
                // traced to the innermost file.
                origins.addFrom(inner, keyPointer, pointer);
                into[key] = std::move(value);
            }
        }
    }

    Resources& resources_;
    std::vector<ContentError>& errors_;
};

}  // namespace

void IncludeOrigins::add(std::string pointer, std::string file, std::string filePointer) {
    origins_.push_back({std::move(pointer), std::move(file), std::move(filePointer)});
}

// `part` must not be this object, since `add` grows the list that the loop would be reading.
void IncludeOrigins::addFrom(const IncludeOrigins& part, const std::string& partPointer,
                             const std::string& at) {
    for (const Origin& o : part.origins_)
        if (under(o.pointer, partPointer)) add(at + o.pointer, o.file, o.filePointer);
}

void IncludeOrigins::relocate(ContentError& error, const std::string& file) const {
    // Errors that already name a part, such as its parse errors, have pointers of that part and
    // must not be shifted again.
    if (error.file != file) return;
    const Origin* best = nullptr;
    // The longest match wins, as it names the innermost part. With origins at "/a" and "/a/0/x",
    // an error at "/a/0/x/1" belongs to the second; if that is "/x" in its file, the result is
    // "/x/1".
    for (const Origin& o : origins_)
        if (under(error.pointer, o.pointer) && (!best || o.pointer.size() > best->pointer.size())) best = &o;
    if (!best) return;
    error.pointer = best->filePointer + error.pointer.substr(best->pointer.size());
    error.file = best->file;
}

void expandIncludes(Json& doc, const std::string& file, Resources& resources,
                    std::vector<ContentError>& errors, IncludeOrigins& origins) {
    std::vector<std::string> chain;
    Expander(resources, errors).expand(doc, file, origins, chain);
}

std::optional<Json> readScene(Resources& resources, const std::string& name,
                              std::vector<ContentError>& errors, IncludeOrigins& origins) {
    const std::string path = "scenes/" + name + ".json";
    auto full = resources.resolve("scenes/" + name, {".json"});
    auto text = full ? resources.readFile(*full) : std::nullopt;
    // Added before expansion starts, which keeps the scene file first among the sources, and also
    // when it could not be read.
    origins.addSource({"scenes/" + name, full, text});
    if (!text) {
        errors.push_back({path, "", full ? "cannot read the file" : "no such scene"});
        return std::nullopt;
    }
    auto json = parseJson(*text, path, errors);
    // Problems in the includes do not withhold the document: it comes back with what could be
    // merged, so a caller must look at `errors` as well as the result.
    if (json) expandIncludes(*json, path, resources, errors, origins);
    return json;
}

}  // namespace engine
