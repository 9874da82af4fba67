// Output files: a link is written through, not replaced by a file of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/OutputFile.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

TEST(OutputFileTest, ALinkIsWrittenThroughAndStaysALink) {
    support::TempDir dir;
    std::ofstream(dir / "target") << "old";
    fs::create_symlink(dir / "target", dir / "link");
    EXPECT_EQ(engine::writeOutputFile(dir / "link", "new"), "");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    std::ostringstream text;
    text << std::ifstream(dir / "target").rdbuf();
    EXPECT_EQ(text.str(), "new");
    EXPECT_FALSE(fs::exists(dir / "link.tmp"));
}
