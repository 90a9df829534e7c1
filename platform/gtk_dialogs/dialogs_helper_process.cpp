// Finding and starting the dialog helper program, and reading its reply.
//
// The helper is started with posix_spawn and an argument vector, never through a shell, so no
// text of a caller can become a command. Its standard input is /dev/null, its diagnostics go
// to /dev/null, and its standard output comes back through a pipe. A quit signal while it is
// shown ends it.
#include "platform/gtk_dialogs/dialogs_helper.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* HELPER_NAME = "vellanor-dialogs";
constexpr size_t REPLY_LIMIT = 64 * 1024;

bool is_executable_file(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return access(path.c_str(), X_OK) == 0;
}

// The folder of the running executable, with a trailing '/'; empty when it cannot be read.
std::string executable_folder() {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    std::string path(buffer, static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

bool find_in_search_path(std::string* path) {
    const char* search = std::getenv("PATH");
    if (!search) return false;
    const char* at = search;
    while (true) {
        const char* colon = std::strchr(at, ':');
        std::string folder = colon ? std::string(at, colon) : std::string(at);
        if (!folder.empty()) {
            std::string candidate = folder + "/" + HELPER_NAME;
            if (is_executable_file(candidate)) {
                *path = candidate;
                return true;
            }
        }
        if (!colon) return false;
        at = colon + 1;
    }
}

// Reads the reply to its end; false when a quit signal came first.
bool read_all(int fd, std::string* reply) {
    char buffer[4096];
    while (true) {
        if (!dialogs_helper_wait_readable(fd)) return false;
        ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return true;
        // Past the limit the rest is drained and dropped, so the helper never blocks on it.
        size_t room = REPLY_LIMIT - std::min(REPLY_LIMIT, reply->size());
        reply->append(buffer, std::min(room, static_cast<size_t>(count)));
    }
}

// Waits for the child; true when it exited normally with status 0.
bool wait_for(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Spawn attributes: no blocked signals, and the signals a host may have changed back at their
// defaults in the helper.
void set_signal_defaults(posix_spawnattr_t* attributes) {
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(attributes, &none);
    posix_spawnattr_setsigdefault(attributes, &defaults);
    posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

} // namespace

bool dialogs_helper_find_helper(std::string* path) {
    if (const char* chosen = std::getenv("VELLANOR_DIALOGS")) {
        if (!is_executable_file(chosen)) return false;
        *path = chosen;
        return true;
    }
    std::string folder = executable_folder();
    if (!folder.empty() && is_executable_file(folder + HELPER_NAME)) {
        *path = folder + HELPER_NAME;
        return true;
    }
    return find_in_search_path(path);
}

bool dialogs_helper_run_helper(const std::vector<std::string>& arguments, std::string* reply) {
    reply->clear();
    std::string program;
    if (!dialogs_helper_find_helper(&program)) return false;

    std::vector<char*> argv;
    argv.push_back(program.data());
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    set_signal_defaults(&attributes);

    pid_t child = 0;
    int failed = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pipe_fds[1]);
    if (failed != 0) {
        close(pipe_fds[0]);
        return false;
    }
    const bool replied = read_all(pipe_fds[0], reply);
    close(pipe_fds[0]);
    if (!replied) kill(child, SIGKILL); // a quit signal: the dialog ends with the game
    return wait_for(child) && replied;
}
