// Keeps one copy of the game per data folder: an advisory lock on a file in the folder, held for as long as
// the object lives.
#pragma once

#include <string>

namespace engine {

/// Two copies of the game on one folder would each keep their own progress in memory and overwrite the
/// other's at every flush; the second copy is refused instead. The lock is the operating system's (flock),
/// so it ends with the process however the process ends: a killed copy never leaves the folder locked. The
/// lock file holds the holder's process id, for the message. On the web (one tab, one page) it always
/// succeeds.
class DataFolderLock {
  public:
    /// Name of the lock file in the data folder.
    static constexpr const char* kFileName = "slowshot.lock";

    DataFolderLock() = default;
    /// Releases the folder.
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    /// Takes the folder for this process. False when another process holds it or the lock file cannot be
    /// made; `error` then says which, naming the folder (and the other process when it is known).
    bool acquire(const std::string& folder, std::string& error);
    /// True while this object holds a folder.
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace engine
