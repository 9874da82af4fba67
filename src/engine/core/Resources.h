// Packaged resources by path: loaders per resource type, a cache, and background loads.
//
// Paths are relative to the content roots, use "/" and no extension ("SoundManager/Sounds/pistol_shoot");
// each loader lists the extensions it tries. A path that is absolute or climbs out of the root ("..") is
// refused with an error line. Background loads complete in a later frame than the one that asked.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

/// A background load: poll `isDone`, then take `asset` (null when the resource does not exist).
template <class T>
class ResourceRequest {
  public:
    bool isDone() const { return done_; }
    std::shared_ptr<T> asset() const { return asset_; }

  private:
    friend class Resources;
    bool done_ = false;
    std::shared_ptr<T> asset_;
};

class Resources {
  public:
    using Reader = std::function<std::optional<std::string>(const std::string& fullPath)>;

    Resources();
    /// Folders searched in order; the first one holding the file wins.
    void setRoots(std::vector<std::string> roots) { roots_ = std::move(roots); }
    const std::vector<std::string>& roots() const { return roots_; }
    /// How files are read (the app reads through SDL so that packaged files work on phones).
    void setReader(Reader reader) {
        reader_ = std::move(reader);
        ownReader_ = true;
    }

    /// True for a relative path with no "..", no empty, "." or absolute parts and no backslash.
    static bool isSafePath(std::string_view path);
    /// Full path of the first existing file `path` + one of `extensions` (in order), or nothing.
    std::optional<std::string> resolve(std::string_view path,
                                       const std::vector<std::string>& extensions) const;
    /// The path under the roots of a file that `resolve` found, as content names it: its root taken off,
    /// its extension kept (".../content/skeletons/player.json" -> "skeletons/player.json"); `fullPath` as it
    /// is when it lies under no root.
    std::string contentPath(std::string_view fullPath) const;
    /// Contents of a file given with its extension, relative to the roots; nothing when missing or unsafe.
    std::optional<std::string> readText(std::string_view path) const;
    /// Contents of a file by full path through the reader.
    std::optional<std::string> readFile(const std::string& fullPath) const { return reader_(fullPath); }
    /// The first `maxBytes` of a file by full path and the size of the whole file; nothing when it cannot
    /// be read. Reads only the head unless the application set a reader of its own.
    std::optional<std::pair<std::string, size_t>> readFileHead(const std::string& fullPath,
                                                               size_t maxBytes) const;
    /// The reader, to read a file later on another thread: it must then be safe to call there (the default
    /// one is).
    const Reader& reader() const { return reader_; }

    /// Teaches the resources to load T from files with these extensions. `load` gets the full path and
    /// returns null (after logging why) on a broken file. `sideBySide`: `load` may run on several threads at
    /// once (it reads through `readFile` and `contentPath` only, and logs only through Log), so `loadAll`
    /// loads a list of them in parallel.
    template <class T>
    void addLoader(std::vector<std::string> extensions,
                   std::function<std::shared_ptr<T>(const std::string& fullPath, Resources&)> load,
                   bool sideBySide = false);
    /// Loads (or takes from the cache) the T at `path`; null, with no log line, when it does not exist.
    template <class T>
    std::shared_ptr<T> load(std::string_view path);
    /// `load` for each of `paths`, in order: what is not cached yet is loaded side by side on worker threads
    /// when T's loader allows it, then cached here. The same results as `load` one by one, but a broken
    /// file's log lines come once, in any order.
    template <class T>
    std::vector<std::shared_ptr<T>> loadAll(const std::vector<std::string>& paths);
    /// True when T's loader was added with `sideBySide`.
    template <class T>
    bool loadsSideBySide() const {
        auto it = loaders_.find(std::type_index(typeid(T)));
        return it != loaders_.end() && it->second.sideBySide;
    }
    /// Starts a background load; the request is done in a later frame.
    template <class T>
    std::shared_ptr<ResourceRequest<T>> loadAsync(std::string_view path);
    /// Forgets cached resources (tests that rewrite files).
    void clearCache() { cache_.clear(); }
    /// Completes the background loads asked for before frame `frame`. The engine calls it each frame.
    void update(long long frame);

  private:
    struct Loader {
        std::vector<std::string> extensions;
        std::function<std::shared_ptr<void>(const std::string&, Resources&)> load;
        bool sideBySide = false;
    };
    struct Pending {
        long long frame;
        std::function<void()> complete;
    };
    std::shared_ptr<void> loadErased(std::type_index type, std::string_view path);
    std::vector<std::shared_ptr<void>> loadAllErased(std::type_index type,
                                                     const std::vector<std::string>& paths);

    std::vector<std::string> roots_;
    Reader reader_;
    bool ownReader_ = false;  // set by setReader: files are then read whole
    std::map<std::type_index, Loader> loaders_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
    std::vector<Pending> pending_;
    long long frame_ = -1;  // requests before the first frame complete in it
};

template <class T>
void Resources::addLoader(std::vector<std::string> extensions,
                          std::function<std::shared_ptr<T>(const std::string&, Resources&)> load,
                          bool sideBySide) {
    loaders_[std::type_index(typeid(T))] = {
        std::move(extensions),
        [load = std::move(load)](const std::string& p, Resources& r) -> std::shared_ptr<void> {
            return load(p, r);
        },
        sideBySide};
}

template <class T>
std::shared_ptr<T> Resources::load(std::string_view path) {
    return std::static_pointer_cast<T>(loadErased(std::type_index(typeid(T)), path));
}

template <class T>
std::vector<std::shared_ptr<T>> Resources::loadAll(const std::vector<std::string>& paths) {
    std::vector<std::shared_ptr<T>> out;
    for (std::shared_ptr<void>& p : loadAllErased(std::type_index(typeid(T)), paths))
        out.push_back(std::static_pointer_cast<T>(std::move(p)));
    return out;
}

template <class T>
std::shared_ptr<ResourceRequest<T>> Resources::loadAsync(std::string_view path) {
    auto request = std::make_shared<ResourceRequest<T>>();
    std::string p(path);
    pending_.push_back({frame_, [this, request, p] {
                            request->asset_ = load<T>(p);
                            request->done_ = true;
                        }});
    return request;
}

}  // namespace engine
