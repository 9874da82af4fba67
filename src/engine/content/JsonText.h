// Content JSON read safely: text becomes a value only when it is well formed, every number fits a double and
// nothing nests deeper than a limit; values shown in error messages are cut short and never walked
// recursively. Every content reader (scenes, templates, settings files) parses through here.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/LoadContext.h"

namespace engine {

/// Deepest nesting of arrays and objects a content file may have. The shipped content nests 17 deep at
/// most, and entities as deep as the loader allows (64) take about 130 levels; a limit above both still
/// keeps every recursive walk over a value (ours and the JSON library's own copy, compare and dump) a few
/// hundred frames deep, where 100,000 nested arrays overflow the stack.
inline constexpr int kMaxJsonDepth = 256;

/// Parses `text`. On failure returns nothing and appends one error naming `file` at the top ("") with what
/// went wrong: a syntax error with its line and column, a number beyond a double's range (1e400), or
/// nesting deeper than kMaxJsonDepth. Never throws.
std::optional<nlohmann::json> parseJson(std::string_view text, const std::string& file,
                                        std::vector<ContentError>& errors);

/// `j` as JSON text of at most about `maxChars` characters ("..." marks a cut), for error messages. Walks
/// the value with a stack of its own, so any depth is safe.
std::string jsonPreview(const nlohmann::json& j, size_t maxChars = 60);

}  // namespace engine
