// Instruction counts that hold on a loaded machine: run a benchmark program under
//     valgrind --tool=callgrind --collect-atstart=no
// with SLOWSHOT_COLLECT naming one section ("frame", "physics", "rawstep", "rawcasts", ...), and callgrind
// counts the instructions of that section alone. `switchClass` splits the count by what is going on (a
// ragdoll alive or not): each class change dumps the count so far under the name of the class that ends.
// Outside callgrind (or without its header) all of this costs a string compare at set-up and nothing more.
#pragma once

#include <cstdlib>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define SLOWSHOT_CALLGRIND 1
#else
#define SLOWSHOT_CALLGRIND 0
#endif

namespace bench {

/// The section this run collects (SLOWSHOT_COLLECT), empty when none or not under callgrind.
inline const std::string& collectedSection() {
    static const std::string section = [] {
        const char* s = std::getenv("SLOWSHOT_COLLECT");
#if SLOWSHOT_CALLGRIND
        if (s && RUNNING_ON_VALGRIND) return std::string(s);
#endif
        (void)s;
        return std::string();
    }();
    return section;
}

/// How many times the section asked for has been collected so far in this process (benchmark programs
/// report it, to turn callgrind's total into a count per iteration).
inline long long& collectedTimes() {
    static long long times = 0;
    return times;
}

/// Starts or stops collecting when `name` is the section asked for (calls come in pairs; each pair counts
/// once in `collectedTimes`).
inline void toggleSection(const char* name) {
#if SLOWSHOT_CALLGRIND
    if (!collectedSection().empty() && collectedSection() == name) {
        static bool on = false;
        on = !on;
        if (!on) ++collectedTimes();
        CALLGRIND_TOGGLE_COLLECT;
    }
#else
    (void)name;
#endif
}

/// Collects the instructions of its scope when its section is the one asked for.
class Section {
  public:
    explicit Section(const char* name) : name_(name) { toggleSection(name_); }
    ~Section() { toggleSection(name_); }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

  private:
    const char* name_;
};

/// Names what the instructions collected from now on belong to; a change dumps the count of the class
/// that ends under its name. Call `end` once at the end for the last one.
class Classes {
  public:
    void switchTo(const char* name) {
        if (current_ == name) return;
        dump();
        current_ = name;
    }
    void end() {
        dump();
        current_.clear();
    }

  private:
    void dump() const {
#if SLOWSHOT_CALLGRIND
        if (!current_.empty() && !collectedSection().empty()) CALLGRIND_DUMP_STATS_AT(current_.c_str());
#endif
    }
    std::string current_;
};

}  // namespace bench
