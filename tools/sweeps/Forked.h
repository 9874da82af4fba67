// Runs jobs in forked copies of this process: each copy starts from the parent's state at the moment of the
// fork (the running level paused at a stretch's approach) and hands back its result as bytes through a pipe.
// POSIX only: the tool is a build-time program of the desktop build.
#pragma once

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace sweeps {

/// Most bytes a job may hand back: what a pipe holds, so that a copy writes it whole and ends without
/// waiting for a reader.
inline constexpr size_t kMaxForkedResult = 16384;

/// Runs `job(i)` for i in [0, count), each in a forked copy, at most `jobs` at a time. A job whose copy
/// dies, or whose result is longer than kMaxForkedResult, gives none. A job never changes the parent.
std::vector<std::optional<std::string>> runForked(size_t count, int jobs,
                                                  const std::function<std::string(size_t)>& job);

/// The bytes of a plain value, and the value again.
template <class T>
std::string toBytes(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}
template <class T>
std::optional<T> fromBytes(const std::optional<std::string>& bytes) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!bytes || bytes->size() != sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, bytes->data(), sizeof value);
    return value;
}

}  // namespace sweeps
