/*
 * Turns a content path into a loaded, shared object. A request is looked up in the cache by type
 * and path, then checked and searched for under the roots, and the full path found goes to the
 * loader registered for that type. A list follows the same path, except that loaders allowing it
 * run on several threads while the calling thread alone touches the cache. Roots, reader and
 * loaders must be set before the first request that needs them. Background requests wait in a
 * queue until `update` is called with a later frame number.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"

namespace engine {

namespace {
// A page has no threads to spare (the web build has none): there a list is loaded one file after another.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif
// More workers than this only wait for the disk and each other.
constexpr size_t kMaxWorkers = 8;
}  // namespace

// The default reader captures nothing and opens its own stream on each call, so calls on several
// threads share no state. A file that cannot be opened gives nothing, while an empty one gives an
// empty string.
Resources::Resources() {
    reader_ = [](const std::string& fullPath) -> std::optional<std::string> {
        std::ifstream in(fullPath, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
}

std::optional<std::pair<std::string, size_t>> Resources::readFileHead(const std::string& fullPath,
                                                                      size_t maxBytes) const {
    // A reader set by the application can only return whole files. The size is taken before the
    // cut: a 100-byte file with `maxBytes` 16 gives 16 bytes and the size 100.
    if (ownReader_) {
        auto whole = reader_(fullPath);
        if (!whole) return std::nullopt;
        size_t size = whole->size();
        whole->resize(std::min(size, maxBytes));
        return std::make_pair(std::move(*whole), size);
    }
    // Opening at the end makes the position equal the file size, hence the seek back to 0 before
    // reading.
    std::ifstream in(fullPath, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    auto end = in.tellg();
    if (end < 0) return std::nullopt;
    auto size = static_cast<size_t>(end);
    std::string head(std::min(size, maxBytes), '\0');
    in.seekg(0);
    // A read that comes up short fails the stream and gives nothing, so a returned head always has
    // its full length.
    if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) return std::nullopt;
    return std::make_pair(std::move(head), size);
}

bool Resources::isSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find(':') != std::string_view::npos)
        return false;
    size_t start = 0;
    // `<=` lets a trailing slash be seen: for "a/" the second pass starts at 2, the length, finds
    // an empty part and refuses the path.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> Resources::resolve(std::string_view path,
                                              const std::vector<std::string>& extensions) const {
    if (!isSafePath(path)) {
        Log::error("resource path refused (must stay inside the content folder): '" + std::string(path) +
                   "'");
        return std::nullopt;
    }
    // Root order outranks extension order: with extensions .png and .jpg, a .jpg in the first root
    // wins over a .png in the second.
    for (const std::string& root : roots_)
        for (const std::string& ext : extensions) {
            std::string full = root + "/" + std::string(path) + ext;
            std::error_code ec;
            if (std::filesystem::is_regular_file(full, ec)) return full;
        }
    return std::nullopt;
}

std::string Resources::contentPath(std::string_view fullPath) const {
    for (const std::string& root : roots_)
        if (fullPath.size() > root.size() + 1 && fullPath.starts_with(root) && fullPath[root.size()] == '/')
            return std::string(fullPath.substr(root.size() + 1));
    return std::string(fullPath);
}

std::optional<std::string> Resources::readText(std::string_view path) const {
    auto full = resolve(path, {""});
    if (!full) return std::nullopt;
    return reader_(*full);
}

std::shared_ptr<void> Resources::loadErased(std::type_index type, std::string_view path) {
    auto key = std::make_pair(type, std::string(path));
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto loader = loaders_.find(type);
    if (loader == loaders_.end()) {
        Log::error(std::string("no resource loader for ") + type.name() + " (asked for '" +
                   std::string(path) + "')");
        return nullptr;
    }
    auto full = resolve(path, loader->second.extensions);
    if (!full) return nullptr;
    auto asset = loader->second.load(*full, *this);
    // Null is not cached, so a missing or broken file is tried again on the next request.
    if (asset) cache_[key] = asset;
    return asset;
}

std::vector<std::shared_ptr<void>> Resources::loadAllErased(std::type_index type,
                                                            const std::vector<std::string>& paths) {
    std::vector<std::shared_ptr<void>> out(paths.size());
    auto loader = loaders_.find(type);
    // Found in the cache, or resolved to a file that the workers load; the rest go one by one.
    std::vector<std::pair<size_t, std::string>> toLoad;
    for (size_t i = 0; i < paths.size(); ++i) {
        auto key = std::make_pair(type, paths[i]);
        if (auto it = cache_.find(key); it != cache_.end()) {
            out[i] = it->second;
        } else if (loader == loaders_.end() || !loader->second.sideBySide) {
            out[i] = loadErased(type, paths[i]);
        } else if (auto full = resolve(paths[i], loader->second.extensions);
                   full && std::none_of(toLoad.begin(), toLoad.end(),
                                        [&](const auto& l) { return paths[l.first] == paths[i]; })) {
            toLoad.emplace_back(i, *full);
        }
    }
    std::vector<std::shared_ptr<void>> loaded(toLoad.size());
    // Workers take every `step`-th file, so no two write the same slot: with 10 files and 4
    // workers, worker 1 loads 1, 5 and 9.
    auto work = [&](size_t first, size_t step) {
        for (size_t k = first; k < toLoad.size(); k += step)
            loaded[k] = loader->second.load(toLoad[k].second, *this);
    };
    // `hardware_concurrency` may return 0 when unknown, hence the floor of 1.
    size_t workers = kThreads && toLoad.size() > 1
                         ? std::min<size_t>({toLoad.size(), kMaxWorkers,
                                             std::max(1u, std::thread::hardware_concurrency())})
                         : 1;
    std::vector<std::thread> threads;
    // Share 0 belongs to the calling thread, so new threads start from share 1.
    size_t started = 1;
    try {
        for (; started < workers; ++started) threads.emplace_back(work, started, workers);
    } catch (const std::system_error&) {
        // No thread to spare: this one takes the shares of those that did not start.
    }
    for (size_t w = started; w < workers; ++w) work(w, workers);
    work(0, workers);
    // The threads use this function's locals by reference, and `loaded` is complete only once all
    // have joined.
    for (std::thread& t : threads) t.join();
    for (size_t k = 0; k < toLoad.size(); ++k)
        if (loaded[k]) cache_[std::make_pair(type, paths[toLoad[k].first])] = loaded[k];
    // Every path, the repeated ones too, as `load` would give it now.
    for (size_t i = 0; i < paths.size(); ++i)
        if (!out[i])
            if (auto it = cache_.find(std::make_pair(type, paths[i])); it != cache_.end())
                out[i] = it->second;
    return out;
}

void Resources::update(long long frame) {
    // Set before anything completes, so a load requested by a completing one is stamped with this
    // frame and waits for a later one.
    frame_ = frame;
    std::vector<Pending> ready;
    std::erase_if(pending_, [&](Pending& p) {
        // A request made in frame 5 stays queued during `update(5)` and completes in `update(6)`.
        if (p.frame >= frame) return false;
        ready.push_back(std::move(p));
        return true;
    });
    // Runs after the queue has been sifted, because a completion may add to `pending_`, which must
    // not change while it is being walked.
    for (Pending& p : ready) p.complete();
}

}  // namespace engine
