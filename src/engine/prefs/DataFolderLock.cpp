/*
 * Holds a data folder by an flock on one file inside it. acquire() tries the lock without waiting
 * and stores the descriptor in fd_ only on success, and the destructor closes it. A refused
 * attempt reads the holder's process id from that file for its message.
 */
#include "engine/prefs/DataFolderLock.h"

#include <cerrno>
#include <cstring>

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace engine {

DataFolderLock::~DataFolderLock() {
#if !defined(__EMSCRIPTEN__)
    if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
#endif
}

bool DataFolderLock::acquire(const std::string& folder, std::string& error) {
#if defined(__EMSCRIPTEN__)
    (void)folder;
    (void)error;
    // Zero makes held() true with no descriptor behind it; the destructor closes nothing in this
    // build.
    fd_ = 0;
    return true;
#else
    if (fd_ >= 0) return true;
    std::string path = folder + "/" + kFileName;
    // Close-on-exec: a program the game started must not keep the folder locked after the game ends.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot use data folder '" + folder + "': cannot open " + path + " (" + std::strerror(errno) +
                ")";
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since pread and close may overwrite errno.
        int reason = errno;
        char holder[32] = {};
        ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
        ::close(fd);
        std::string pid = n > 0 ? std::string(holder, static_cast<size_t>(n)) : std::string();
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
        if (reason == EWOULDBLOCK)
            error = "data folder '" + folder + "' is in use by another copy of the game" +
                    (pid.empty() ? std::string() : " (process " + pid + ")") +
                    "; close it first, or give this one another folder with --data-dir";
        else
            error = "cannot lock data folder '" + folder + "' (" + std::strerror(reason) + ")";
        return false;
    }
    std::string self = std::to_string(::getpid()) + "\n";
    // Emptied only under the lock, so a refused copy never wipes the holder's id. Without this,
    // writing 99 over 12345 would leave "99", a newline, then "45".
    if (::ftruncate(fd, 0) == 0) {
        ssize_t written = ::pwrite(fd, self.data(), self.size(), 0);
        (void)written;  // the id is only for the other copy's message
    }
    fd_ = fd;
    return true;
#endif
}

}  // namespace engine
