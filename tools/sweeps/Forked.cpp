/*
 * Forks one copy of the process per index, keeps its pid, pipe end and index in `running`, and
 * gathers the copies in whatever order they end, so a result still lands at its own index. A
 * failed pipe, fork or job leaves that index as nullopt, and the other jobs go on.
 */
#include "sweeps/Forked.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace sweeps {

std::vector<std::optional<std::string>> runForked(size_t count, int jobs,
                                                  const std::function<std::string(size_t)>& job) {
    struct Running {
        pid_t pid;
        int fd;
        size_t index;
    };
    std::vector<std::optional<std::string>> results(count);
    std::vector<Running> running;
    // Waits for any copy to end and takes what it wrote.
    auto collectOne = [&] {
        int status = 0;
        pid_t done = waitpid(-1, &status, 0);
        auto it =
            std::find_if(running.begin(), running.end(), [done](const Running& r) { return r.pid == done; });
        if (it == running.end()) return;
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; (n = read(it->fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<size_t>(n));
        close(it->fd);
        // Bytes count only with exit code 0; an empty result from such a copy is an empty string,
        // not nullopt.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) results[it->index] = std::move(bytes);
        running.erase(it);
    };
    // Buffered output would otherwise be written again by every copy.
    std::fflush(nullptr);
    for (size_t i = 0; i < count; ++i) {
        while (static_cast<int>(running.size()) >= std::max(jobs, 1)) collectOne();
        int fds[2];
        if (pipe(fds) != 0) continue;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string bytes = job(i);
            bool sent = bytes.size() <= kMaxForkedResult &&
                        write(fds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            // No destructors, no exit handlers: the copy leaves the parent's files and state alone.
            _exit(sent ? 0 : 1);
        }
        // With this end still open here, or inherited by the next copy, the read in collectOne
        // would wait on instead of meeting the end of the pipe.
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            continue;
        }
        running.push_back({pid, fds[0], i});
    }
    while (!running.empty()) collectOne();
    return results;
}

}  // namespace sweeps
