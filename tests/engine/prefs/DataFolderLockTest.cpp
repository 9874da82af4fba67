// One copy of the game per data folder: a second process is refused with a message naming the first, until
// the first ends, however it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/prefs/DataFolderLock.h"
#include "support/TempDir.h"

using engine::DataFolderLock;

TEST(DataFolderLock, ASecondCopyIsRefusedUntilTheFirstEndsEvenByAKill) {
    support::TempDir dir("folder-lock");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        DataFolderLock lock;
        std::string error;
        char ok = lock.acquire(dir.path(), error) ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        pause();  // holds the folder until killed
        _exit(0);
    }
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(ok, 'y');

    std::string error;
    DataFolderLock second;
    EXPECT_FALSE(second.acquire(dir.path(), error));
    EXPECT_FALSE(second.held());
    EXPECT_NE(error.find("'" + dir.path() + "' is in use by another copy"), std::string::npos) << error;
    EXPECT_NE(error.find("process " + std::to_string(first)), std::string::npos) << error;

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    EXPECT_TRUE(second.acquire(dir.path(), error)) << error;
    EXPECT_TRUE(second.held());

    // The same process asking again through another object is a second copy as well.
    DataFolderLock third;
    EXPECT_FALSE(third.acquire(dir.path(), error));
    EXPECT_NE(error.find("process " + std::to_string(getpid())), std::string::npos) << error;
}

TEST(DataFolderLock, AFolderThatCannotHoldTheLockFileIsNamed) {
    DataFolderLock lock;
    std::string error;
    EXPECT_FALSE(lock.acquire("/nonexistent-folder", error));
    EXPECT_NE(error.find("/nonexistent-folder/slowshot.lock"), std::string::npos) << error;
}
