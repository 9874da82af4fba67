// Readers of field values from JSON; every wrong value is reported with what was expected and what was found.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/content/JsonText.h"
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

/// "1e+20", "-3.5", "2147483648": a number for a message, in the fewest digits that read back as `v`.
std::string numberText(double v) {
    // Whole values below 1e15 print in full, so 2147483648 does not become 2.147483648e+09. Others
    // are printed with one more significant digit at a time until the text reads back as the same
    // double: 0.25 fails as "0.2" and stops at two digits. Seventeen digits are enough for any
    // finite double, so the loop needs no fallback.
    char buf[32];
    if (std::trunc(v) == v && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

// Any finite float: what a float member can hold without becoming infinite.
constexpr NumberRange kAnyFloat{-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
constexpr NumberRange kAnyDouble{-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
// A double holds every 32-bit int exactly, so comparing against these bounds loses nothing.
constexpr NumberRange kAnyInt{double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())};

// Recognises the full-width default ranges, whose bounds would only clutter a message.
bool same(const NumberRange& a, const NumberRange& b) {
    return a.min == b.min && a.max == b.max && a.excludeMin == b.excludeMin;
}

/// The number `j` holds when it lies within `range` (an error naming what was found otherwise).
std::optional<double> number(const Json& j, const NumberRange& range, LoadContext& ctx) {
    if (!j.is_number()) {
        // A value of the wrong type is told its range only when the field has one of its own; a
        // plain float field just asks for "a number".
        expected(ctx, same(range, kAnyFloat) || same(range, kAnyDouble) ? "a number" : range.describe(), j);
        return std::nullopt;
    }
    double v = j.get<double>();
    // Tested on the double, before a caller narrows it: 1e39 is a fine double but would not fit a
    // float.
    if (!std::isfinite(v) || !range.contains(v)) {
        ctx.error("expected " + range.describe() + ", found " + jsonPreview(j));
        return std::nullopt;
    }
    return v;
}

// Reads an array of `minCount` to `maxCount` numbers, each within `range`. `maxCount` may be at
// most 4, the size of the local buffer, and `out` must have room for that many.
bool readFloats(const Json& j, float* out, size_t minCount, size_t maxCount, LoadContext& ctx, const char* what,
                const NumberRange& range) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
        expected(ctx, what, j);
        return false;
    }
    // Collected here first, so that a bad third element does not leave `out` with two new values
    // and one old one.
    float v[4];
    for (size_t i = 0; i < j.size(); ++i) {
        // Named so that the scope lasts until the end of this pass, while `number` may report an
        // error about this element.
        LoadContext::Scope s = ctx.at(i);
        auto n = number(j[i], range, ctx);
        if (!n) return false;
        v[i] = static_cast<float>(*n);
    }
    // Copies just the elements given; the rest of `out` keeps what the caller put there, which is
    // how an omitted z or alpha gets its default.
    std::copy(v, v + j.size(), out);
    return true;
}

}  // namespace

std::string NumberRange::describe() const {
    // The full-width ranges go first, or their limits would be spelled out to the last digit.
    if (same(*this, kAnyFloat)) return "a number within ±3.4e38";
    if (same(*this, kAnyDouble)) return "a number";
    if (excludeMin) return "a number above " + numberText(min) + " and at most " + numberText(max);
    return "a number from " + numberText(min) + " to " + numberText(max);
}

// As in the other overloads, a wrong value is reported and `out` keeps what it held. Nothing is
// converted: 0 and 1 are not booleans here.
void readField(const Json& j, bool& out, LoadContext& ctx) {
    if (j.is_boolean()) out = j.get<bool>();
    else expected(ctx, "true or false", j);
}

void readField(const Json& j, int& out, LoadContext& ctx) { readField(j, out, ctx, kAnyInt); }

// `range` must lie within the limits of int, since the final cast relies on it alone. A float
// without a fraction is accepted: 3.0 reads as 3, while 3.5 is an error.
void readField(const Json& j, int& out, LoadContext& ctx, const NumberRange& range) {
    // Only a problem is worth the words: most fields are read many times and are fine.
    auto what = [&] { return "an integer from " + numberText(range.min) + " to " + numberText(range.max); };
    // Compared at the width the number was read with (64-bit or a double), before it is narrowed.
    bool fits = false;
    // Asked before `is_number_integer`, which is also true of unsigned numbers: read as int64_t,
    // 18446744073709551615 would come out as -1 and could pass the range.
    if (j.is_number_unsigned())
        fits = range.contains(static_cast<double>(j.get<uint64_t>()));
    else if (j.is_number_integer())
        fits = range.contains(static_cast<double>(j.get<int64_t>()));
    else if (j.is_number_float())
        fits = std::trunc(j.get<double>()) == j.get<double>() && range.contains(j.get<double>());
    else {
        expected(ctx, same(range, kAnyInt) ? "an integer" : what(), j);
        return;
    }
    if (!fits) {
        ctx.error("expected " + what() + ", found " + jsonPreview(j));
        return;
    }
    // Exact whichever way the number was stored, as the value is now known to be whole and within
    // int.
    out = static_cast<int>(j.get<double>());
}

void readField(const Json& j, float& out, LoadContext& ctx) { readField(j, out, ctx, kAnyFloat); }

void readField(const Json& j, float& out, LoadContext& ctx, const NumberRange& range) {
    if (auto v = number(j, range, ctx)) out = static_cast<float>(*v);
}

void readField(const Json& j, double& out, LoadContext& ctx) { readField(j, out, ctx, kAnyDouble); }

void readField(const Json& j, double& out, LoadContext& ctx, const NumberRange& range) {
    if (auto v = number(j, range, ctx)) out = *v;
}

void readField(const Json& j, std::string& out, LoadContext& ctx) {
    if (j.is_string()) out = j.get<std::string>();
    else expected(ctx, "a string", j);
}

void readField(const Json& j, Vec2& out, LoadContext& ctx) { readField(j, out, ctx, kAnyFloat); }

void readField(const Json& j, Vec2& out, LoadContext& ctx, const NumberRange& range) {
    float v[2] = {0, 0};
    if (readFloats(j, v, 2, 2, ctx, "[x, y]", range)) out = {v[0], v[1]};
}

void readField(const Json& j, Vec3& out, LoadContext& ctx) { readField(j, out, ctx, kAnyFloat); }

// Two numbers set z to 0 rather than keep the old one: [3, 4] read into (1, 2, 5) gives (3, 4, 0).
void readField(const Json& j, Vec3& out, LoadContext& ctx, const NumberRange& range) {
    float v[3] = {0, 0, 0};
    if (readFloats(j, v, 2, 3, ctx, "[x, y] or [x, y, z]", range)) out = {v[0], v[1], v[2]};
}

void readField(const Json& j, Color& out, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Every character after '#' is checked here because `std::stoi` below throws on text that
        // does not start with a digit and stops quietly at a bad second one.
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                   s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!hex) {
            ctx.error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found " + jsonPreview(j));
            return;
        }
        // Two hex digits starting at `at`, scaled to 0..1: "80" is 128, which gives about 0.502.
        // So "#ff8000" becomes (1, 0.502, 0, 1).
        auto byte = [&](size_t at) {
            return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
        };
        out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        return;
    }
    // Array components are taken as they are, neither divided by 255 nor held to 0..1. Alpha stays
    // 1 when only three are given.
    float v[4] = {1, 1, 1, 1};
    if (readFloats(j, v, 3, 4, ctx, "a colour \"#rrggbb\" or [r, g, b(, a)]", kAnyFloat))
        out = {v[0], v[1], v[2], v[3]};
}

bool jsonIsNull(const Json& j) { return j.is_null(); }

std::optional<size_t> jsonArraySize(const Json& j, LoadContext& ctx) {
    if (!j.is_array()) {
        expected(ctx, "an array", j);
        return std::nullopt;
    }
    return j.size();
}

// Does not check `index`: `j` must be an array and `index` below the size that `jsonArraySize`
// returned for it.
const Json& jsonAt(const Json& j, size_t index) { return j[index]; }

std::optional<std::string> jsonString(const Json& j, LoadContext& ctx) {
    if (!j.is_string()) {
        expected(ctx, "a string", j);
        return std::nullopt;
    }
    return j.get<std::string>();
}

// The silent counterpart of `jsonString`, for a caller to whom a value that is no string is not an
// error.
std::optional<std::string> jsonText(const Json& j) {
    if (!j.is_string()) return std::nullopt;
    return j.get<std::string>();
}

std::optional<int> jsonEnum(const Json& j, const std::vector<std::pair<std::string, int>>& names, LoadContext& ctx) {
    if (j.is_number_integer()) {
        // Compared at 64 bits: 4294967296 must not wrap onto 0.
        auto v = j.get<int64_t>();
        if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) v = -1;
        for (const auto& [n, value] : names)
            if (value == v) return value;
    } else if (j.is_string()) {
        for (const auto& [n, value] : names)
            if (n == j.get<std::string>()) return value;
    }
    // Reached by unknown names and numbers as well as by wrong types. A float ends here too, even
    // 1.0, because neither branch above takes it; names must match exactly, case included.
    std::string list;
    for (const auto& [n, value] : names) list += (list.empty() ? "" : ", ") + n;
    ctx.error("expected one of " + list + " (or its number), found " + jsonPreview(j));
    return std::nullopt;
}

}  // namespace engine
