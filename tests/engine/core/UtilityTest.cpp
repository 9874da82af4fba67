// Random ranges, smoothing and resource paths.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Smoothing.h"
#include "support/TempDir.h"

using namespace engine;

// Checks the engine's small helpers: seeded random ranges, the smoothing spring, and the lookup
// and loading of resources. The numeric tests compare results with a twin generator or with the
// formula worked out in double precision. The resource tests write small text files into a
// temporary folder, name it as a root and register a loader for .txt; a load then goes from a path
// without extension through the roots to that loader, and its result is kept for later loads.
// Roots and loader have to be set before the first load.
TEST(RandomTest, RangeIsHalfOpenAndSeeded) {
    Random a(42), b(42);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        int v = a.range(2, 5);
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 5);
        sawLow |= v == 2;
        // Both generators draw once per lap, so equal seeds must keep them in step through all
        // 2000 draws.
        EXPECT_EQ(v, b.range(2, 5));
    }
    EXPECT_TRUE(sawLow);
    // An empty range gives back its lower bound.
    EXPECT_EQ(a.range(3, 3), 3);
}

// Reference: the critically damped spring of Game Programming Gems 4, 1.10, stepped by hand.
TEST(SmoothingTest, MatchesTheCriticallyDampedFormula) {
    struct Case {
        float current, target, velocity, smoothTime, dt;
    };
    // The third case starts on its target with speed, so it is carried away from it, from 1 to
    // about 0.26. The fourth takes a step ten times the smoothing time and must still settle near
    // 100, at about 99.
    const Case cases[] = {{0, 10, 0, 0.3f, 1 / 60.f}, {5, -2, 3, 0.1f, 0.05f}, {1, 1, -4, 1.0f, 0.5f}, {0, 100, 0, 0.2f, 2.0f}};
    for (const Case& c : cases) {
        double omega = 2.0 / c.smoothTime, x = omega * c.dt;
        double exp = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x);
        double change = c.current - c.target;
        double temp = (c.velocity + omega * change) * c.dt;
        double expectedVelocity = (c.velocity - omega * temp) * exp;
        double expected = c.target + (change + temp) * exp;
        // smoothDamp takes the velocity by reference and writes the new one back, so it gets a
        // copy of the constant case.
        float v = c.velocity;
        float got = smoothDamp(c.current, c.target, v, c.smoothTime, c.dt);
        EXPECT_NEAR(got, expected, 1e-4) << c.current << "->" << c.target;
        EXPECT_NEAR(v, expectedVelocity, 1e-3);
    }
    // No speed limit: a huge jump is followed, not clamped.
    float v = 0;
    // Here x is 2 and the factor 1 / 6.8, so a single step covers about 559,000 of the million.
    EXPECT_GT(smoothDamp(0, 1e6f, v, 0.1f, 0.1f), 5e5f);
}

TEST(ResourcesTest, PathsMayNotLeaveTheContentFolder) {
    // Refused are absolute paths, drive letters, backslashes, and segments that are empty, "." or
    // "..", even where the ".." comes after an ordinary folder.
    for (const char* bad : {"/etc/passwd", "../x", "a/../../x", "a//b", "a\\b", "", "./a", "C:/x"})
        EXPECT_FALSE(Resources::isSafePath(bad)) << bad;
    EXPECT_TRUE(Resources::isSafePath("SoundManager/Sounds/pistol_shoot"));
}

TEST(ResourcesTest, ALoaderNamesItsFileByThePathUnderItsRoot) {
    support::TempDir temp("res");
    std::filesystem::path dir = temp.path();
    std::filesystem::create_directories(dir / "base" / "Texts");
    std::ofstream(dir / "base" / "Texts" / "hello.txt") << "hi";
    Engine engine;
    // The first root lacks the file.
    engine.resources().setRoots({(dir / "mod").string(), (dir / "base").string()});
    // The loader returns the content path in place of the file's text, so the loaded value shows
    // which name it worked out from the full path it was given.
    engine.resources().addLoader<std::string>({".txt"}, [](const std::string& path, Resources& r) {
        return std::make_shared<std::string>(r.contentPath(path));
    });
    EXPECT_EQ(*engine.resources().load<std::string>("Texts/hello"), "Texts/hello.txt");
    // A folder whose name merely begins with a root's lies under no root.
    const std::string elsewhere = (dir / "base2" / "hello.txt").string();
    EXPECT_EQ(engine.resources().contentPath(elsewhere), elsewhere);
    // A path under none of the roots comes back unchanged.
    EXPECT_EQ(engine.resources().contentPath("elsewhere/v1.2/file"), "elsewhere/v1.2/file");
}

TEST(ResourcesTest, AListLoadsSideBySideToWhatLoadingOneByOneGives) {
    support::TempDir temp("res");
    std::filesystem::path dir = temp.path();
    std::filesystem::create_directories(dir / "Texts");
    for (const char* name : {"a", "b", "c", "d", "broken"})
        std::ofstream(dir / "Texts" / (std::string(name) + ".txt")) << name;
    // Side by side, and one after another on the calling thread: the same results either way.
    for (bool sideBySide : {true, false}) {
        // A fresh cache for each pass; otherwise the second pass would find the files loaded and
        // never call the loader.
        Resources resources;
        resources.setRoots({dir.string()});
        // The loader may run on several threads at once, hence the atomic count and the lock
        // around the set, which is not made for concurrent inserts.
        std::atomic<int> calls{0};
        std::mutex mutex;
        std::set<std::thread::id> threads;
        resources.addLoader<std::string>(
            {".txt"},
            [&](const std::string& path, Resources& r) -> std::shared_ptr<std::string> {
                ++calls;
                {
                    std::lock_guard lock(mutex);
                    threads.insert(std::this_thread::get_id());
                }
                auto text = r.readFile(path);
                // A null result marks a failed load, so "broken" fails inside the loader while
                // "missing" has no file to hand to it.
                return text && *text != "broken" ? std::make_shared<std::string>(*text) : nullptr;
            },
            sideBySide);
        auto cachedA = resources.load<std::string>("Texts/a");
        // Results keep the order of the request, with null in the place of a failure. The list
        // holds one path loaded beforehand and one named twice, and both must share a single
        // object.
        auto list = resources.loadAll<std::string>(
            {"Texts/b", "Texts/a", "Texts/c", "Texts/missing", "Texts/b", "Texts/broken", "Texts/d"});
        ASSERT_EQ(list.size(), 7u);
        EXPECT_EQ(list[1], cachedA);
        EXPECT_EQ(list[0], list[4]);
        EXPECT_EQ(list[3], nullptr);
        EXPECT_EQ(list[5], nullptr);
        for (size_t i : {size_t{0}, size_t{2}, size_t{6}}) {
            ASSERT_NE(list[i], nullptr) << i;
            // Each file holds its own name, so the text leads back to its path. These loads are
            // served from the cache and leave the count of calls alone.
            EXPECT_EQ(list[i], resources.load<std::string>(std::string("Texts/") + *list[i])) << i;
        }
        EXPECT_EQ(*list[6], "d");
        // a (before the list), then b, c, broken and d once each; only the broken one is tried again.
        EXPECT_EQ(calls, 5);
        EXPECT_EQ(resources.loadsSideBySide<std::string>(), sideBySide);
        if (!sideBySide) {
            EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
        }
    }
}

TEST(ResourcesTest, BackgroundLoadsFinishInALaterFrame) {
    support::TempDir temp("res");
    std::filesystem::path dir = temp.path();
    std::filesystem::create_directories(dir / "Texts");
    std::ofstream(dir / "Texts" / "hello.txt") << "hi";
    Engine engine;
    engine.resources().setRoots({dir.string()});
    engine.resources().addLoader<std::string>({".txt"}, [](const std::string& path, Resources& r) {
        auto text = r.readFile(path);
        return text ? std::make_shared<std::string>(*text) : nullptr;
    });
    EXPECT_EQ(*engine.resources().load<std::string>("Texts/hello"), "hi");
    EXPECT_EQ(engine.resources().load<std::string>("Texts/missing"), nullptr);
    auto request = engine.resources().loadAsync<std::string>("Texts/hello");
    auto missing = engine.resources().loadAsync<std::string>("Texts/missing");
    // The asset is already cached by the load above, yet the request stays open until a step has
    // run, so callers see the same order of events either way.
    EXPECT_FALSE(request->isDone());
    engine.step(1 / 60.0);
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(*request->asset(), "hi");
    // Done does not mean found: a failed request finishes as well, with a null asset.
    EXPECT_TRUE(missing->isDone());
    EXPECT_EQ(missing->asset(), nullptr);
}
