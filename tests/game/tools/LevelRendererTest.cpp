// The course picture: a PNG as wide as the course for a normal and a boss level, and a clear failure
// for a level that cannot be drawn.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/progress/GameConstant.h"
#include "game/tools/LevelRenderer.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

TEST(LevelRendererTest, DrawsTheCourseOfANormalAndABossLevelWithoutTouchingTheSave) {
    engine::PreferenceStore save;
    engine::Prefs::use(&save);
    game::GameConstant::setCurrentLevel(7);
    support::TempDir temp("course");
    fs::path out = temp / "course.png";
    const std::vector<std::string> roots = {SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR};
    int normalWidth = 0;
    for (int level : {24, 33}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(game::LevelRenderer::render(roots, level, out.string(), 3));
        SDL_Surface* picture = IMG_Load(out.string().c_str());
        ASSERT_NE(picture, nullptr);
        // Four segments of about 20 units, or two for a boss level, at 40 pixels per unit.
        if (level == 24) {
            normalWidth = picture->w;
            EXPECT_GT(picture->w, 60 * 40);
        } else {
            EXPECT_LT(picture->w, normalWidth);
            EXPECT_GT(picture->w, 30 * 40);
        }
        EXPECT_GT(picture->h, 300);
        SDL_FreeSurface(picture);
    }
    EXPECT_EQ(game::GameConstant::getCurrentLevel(), 7);
    engine::Prefs::use(nullptr);
    fs::remove(out);

    engine::LogCapture log;
    EXPECT_FALSE(game::LevelRenderer::render({"/nonexistent"}, 1, out.string()));
    EXPECT_TRUE(log.contains("render-level"));
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
