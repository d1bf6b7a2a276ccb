// Runs the greenwave executable in a child process, optionally as an unprivileged user or under a
// file-size limit, and collects its exit status, stdout and stderr.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

struct ChildRun {
    int code = -1;   // exit status, or -1 when killed by a signal
    int signal = 0;  // the signal that ended it
    std::string out, err;
};

struct ChildLimits {
    long fileSizeBytes = -1;  // ulimit -f, in bytes
    bool asNobody = false;    // when root: drop to uid/gid 65534 (so that file modes count)
};

inline ChildRun runGreenwaveChild(const std::vector<std::string>& args, const ChildLimits& limits = {}) {
    int outPipe[2], errPipe[2];
    ChildRun r;
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        if (limits.fileSizeBytes >= 0) {
            const rlimit rl{static_cast<rlim_t>(limits.fileSizeBytes), static_cast<rlim_t>(limits.fileSizeBytes)};
            setrlimit(RLIMIT_FSIZE, &rl);
        }
        if (limits.asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
        std::vector<std::string> argv0 = {GW_GREENWAVE_EXE};
        argv0.insert(argv0.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argv0) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(126);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open = 2;
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    return r;
}
