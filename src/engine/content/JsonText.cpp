#include "engine/content/JsonText.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using Json = nlohmann::json;

/// The library's message without its "[json.exception.kind.id] " prefix.
std::string libraryMessage(const Json::exception& e) {
    std::string what = e.what();
    if (size_t end = what.find("] "); what.rfind("[json.exception.", 0) == 0 && end != std::string::npos)
        what.erase(0, end + 2);
    return what;
}

}  // namespace

std::optional<Json> parseJson(std::string_view text, const std::string& file,
                              std::vector<ContentError>& errors) {
    bool tooDeep = false;
    // `depth` counts the containers around the one starting; refusing it keeps the library from building
    // anything deeper (it still reads past the rest, with a stack of its own).
    Json::parser_callback_t limit = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    try {
        Json j = Json::parse(text, limit);
        if (tooDeep) {
            errors.push_back({file, "",
                              "arrays and objects nested deeper than " + std::to_string(kMaxJsonDepth) +
                                  " levels (content never needs that many)"});
            return std::nullopt;
        }
        return j;
    } catch (const Json::out_of_range& e) {
        // The one range error of parsing: a number literal beyond a double (1e400).
        errors.push_back(
            {file, "", "not valid JSON: " + libraryMessage(e) + " (numbers must lie within ±1.7e308)"});
    } catch (const Json::exception& e) {
        errors.push_back({file, "", "not valid JSON: " + libraryMessage(e)});
    } catch (const std::exception& e) {
        errors.push_back({file, "", std::string("cannot be read: ") + e.what()});
    }
    return std::nullopt;
}

std::string jsonPreview(const Json& j, size_t maxChars) {
    std::string out;
    struct Open {
        const Json* container;
        Json::const_iterator next;
        bool first;
    };
    std::vector<Open> open;
    auto emit = [&](const Json& v) {
        if (v.is_structured()) {
            out += v.is_object() ? '{' : '[';
            open.push_back({&v, v.cbegin(), true});
        } else if (v.is_string() && v.get_ref<const std::string&>().size() > maxChars) {
            out += Json(v.get_ref<const std::string&>().substr(0, maxChars)).dump();
        } else {
            out += v.dump();
        }
    };
    emit(j);
    while (!open.empty() && out.size() <= maxChars) {
        Open& top = open.back();
        if (top.next == top.container->cend()) {
            out += top.container->is_object() ? '}' : ']';
            open.pop_back();
            continue;
        }
        if (!top.first) out += ", ";
        top.first = false;
        if (top.container->is_object()) out += Json(top.next.key()).dump() + ": ";
        const Json& value = *top.next;
        ++top.next;  // before `emit`, which may grow `open` and move `top`
        emit(value);
    }
    if (out.size() > maxChars) {
        out.resize(maxChars);
        out += "...";
    }
    return out;
}

}  // namespace engine
