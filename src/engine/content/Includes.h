// Parts of a scene kept in files of their own: any object of a scene file (an entity, a component, anything)
// may name other files with "include": "path" or "include": ["path", ...] (content paths without ".json").
// Each of those files holds one object, whose keys are read as if they were written in the including object;
// the including object and the parts it names are one file to references and ids. So a generated part (the
// screens, the course's lists) has a file to itself, and the hand-written scene says what it adds.
//
// Each key has one home: a key set both in an object and in a part it includes, or in two of its parts, is an
// error naming both files. Parts may include parts; a part that includes itself, directly or through others,
// is an error naming the chain. A problem inside a part is reported in the part's file, at its own pointer.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/LoadContext.h"

namespace engine {

class Resources;

/// Parts included in one another at most this deep: the shipped scene includes one level.
inline constexpr int kMaxIncludeDepth = 8;

/// Where the keys that parts brought into a document came from.
class IncludeOrigins {
  public:
    /// What the document holds at `pointer` is held in `file` at `filePointer`.
    void add(std::string pointer, std::string file, std::string filePointer);
    /// The origins of an included part's own parts that lie under `partPointer` of the part, for the part's
    /// keys now held at `at` + their pointer in the part.
    void addFrom(const IncludeOrigins& part, const std::string& partPointer, const std::string& at);
    /// Moves `error`, reported in `file` (the including file) at a pointer of the whole document, to the part
    /// and the place in it that hold what it is about; unchanged when it is not about an included key.
    void relocate(ContentError& error, const std::string& file) const;

    /// A part as the expansion looked for it: its content path, the file it was found in and what that file
    /// held (each empty when there was none). A document kept between loads is the same while every one of
    /// its parts is found where and as it was.
    struct Source {
        std::string name;
        std::optional<std::string> fullPath, text;
    };
    /// Every part looked for, in the order they were, parts of parts included.
    const std::vector<Source>& sources() const { return sources_; }
    /// See `sources`.
    void addSource(Source source) { sources_.push_back(std::move(source)); }

  private:
    struct Origin {
        std::string pointer, file, filePointer;
    };
    std::vector<Origin> origins_;
    std::vector<Source> sources_;
};

/// Replaces every "include" of `doc`, read from `file` (as errors name it: "scenes/Main.json"), by the keys
/// of the parts it names, read through `resources`. Problems are appended to `errors`; an include that cannot
/// be read adds nothing. `origins` learns where every included key came from.
void expandIncludes(nlohmann::json& doc, const std::string& file, Resources& resources,
                    std::vector<ContentError>& errors, IncludeOrigins& origins);

/// "scenes/<name>.json" as the loader reads it: parsed, its parts included; nothing when it cannot be read or
/// parsed. For tools that look at a scene's JSON as a whole. The scene file is the first of `origins`' sources.
std::optional<nlohmann::json> readScene(Resources& resources, const std::string& name,
                                        std::vector<ContentError>& errors, IncludeOrigins& origins);

}  // namespace engine
