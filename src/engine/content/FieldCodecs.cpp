// Readers of field values from JSON; every wrong value is reported with what was expected and what was found.
#include <nlohmann/json.hpp>

#include "engine/content/TypeBuilder.h"

namespace engine {
namespace {

std::string kindOf(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        case Json::value_t::binary:
        case Json::value_t::discarded: return "something else";
        default: return "a number";
    }
}

void expected(LoadContext& ctx, const std::string& what, const Json& j) {
    ctx.error("expected " + what + ", found " + kindOf(j));
}

bool readFloats(const Json& j, float* out, size_t minCount, size_t maxCount, LoadContext& ctx, const char* what) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
        expected(ctx, what, j);
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i)
        if (!j[i].is_number()) {
            LoadContext::Scope s = ctx.at(i);
            expected(ctx, "a number", j[i]);
            return false;
        }
    for (size_t i = 0; i < j.size(); ++i) out[i] = j[i].get<float>();
    return true;
}

}  // namespace

void readField(const Json& j, bool& out, LoadContext& ctx) {
    if (j.is_boolean()) out = j.get<bool>();
    else expected(ctx, "true or false", j);
}

void readField(const Json& j, int& out, LoadContext& ctx) {
    if (j.is_number_integer()) out = j.get<int>();
    else if (j.is_number_float() && j.get<double>() == static_cast<double>(static_cast<int>(j.get<double>())))
        out = static_cast<int>(j.get<double>());
    else expected(ctx, "an integer", j);
}

void readField(const Json& j, float& out, LoadContext& ctx) {
    if (j.is_number()) out = j.get<float>();
    else expected(ctx, "a number", j);
}

void readField(const Json& j, double& out, LoadContext& ctx) {
    if (j.is_number()) out = j.get<double>();
    else expected(ctx, "a number", j);
}

void readField(const Json& j, std::string& out, LoadContext& ctx) {
    if (j.is_string()) out = j.get<std::string>();
    else expected(ctx, "a string", j);
}

void readField(const Json& j, Vec2& out, LoadContext& ctx) {
    float v[2] = {0, 0};
    if (readFloats(j, v, 2, 2, ctx, "[x, y]")) out = {v[0], v[1]};
}

void readField(const Json& j, Vec3& out, LoadContext& ctx) {
    float v[3] = {0, 0, 0};
    if (readFloats(j, v, 2, 3, ctx, "[x, y] or [x, y, z]")) out = {v[0], v[1], v[2]};
}

void readField(const Json& j, Color& out, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                   s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!hex) {
            ctx.error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
            return;
        }
        auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
        out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        return;
    }
    float v[4] = {1, 1, 1, 1};
    if (readFloats(j, v, 3, 4, ctx, "a colour \"#rrggbb\" or [r, g, b(, a)]")) out = {v[0], v[1], v[2], v[3]};
}

bool jsonIsNull(const Json& j) { return j.is_null(); }

std::optional<size_t> jsonArraySize(const Json& j, LoadContext& ctx) {
    if (!j.is_array()) {
        expected(ctx, "an array", j);
        return std::nullopt;
    }
    return j.size();
}

const Json& jsonAt(const Json& j, size_t index) { return j[index]; }

std::optional<std::string> jsonString(const Json& j, LoadContext& ctx) {
    if (!j.is_string()) {
        expected(ctx, "a string", j);
        return std::nullopt;
    }
    return j.get<std::string>();
}

std::optional<int> jsonEnum(const Json& j, const std::vector<std::pair<std::string, int>>& names, LoadContext& ctx) {
    if (j.is_number_integer()) {
        int v = j.get<int>();
        for (const auto& [n, value] : names)
            if (value == v) return v;
    } else if (j.is_string()) {
        for (const auto& [n, value] : names)
            if (n == j.get<std::string>()) return value;
    }
    std::string list;
    for (const auto& [n, value] : names) list += (list.empty() ? "" : ", ") + n;
    ctx.error("expected one of " + list + " (or its number), found " + j.dump());
    return std::nullopt;
}

}  // namespace engine
