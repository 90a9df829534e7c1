// The SDL host's message box, shown by a child process of its own so that a quit signal can
// end it: the game waits for the child, and on SIGINT, SIGTERM or SIGHUP ends the child and
// every process it started, then returns as if the box was closed.
#include "platform/sdl/sdl_internal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

uint32_t message_box_kind(int32_t flags) {
    switch (flags & PLATFORM_MB_ICONMASK) {
    case PLATFORM_MB_ICONHAND:
        return SDL_MESSAGEBOX_ERROR;
    case PLATFORM_MB_ICONEXCLAMATION:
        return SDL_MESSAGEBOX_WARNING;
    case PLATFORM_MB_ICONASTERISK:
        return SDL_MESSAGEBOX_INFORMATION;
    default:
        return 0;
    }
}

// Said on stderr, for a log and for a display that cannot show it; then shown over the display
// window when there is one.
void show_box(const char* caption, int32_t flags, const char* text) {
    platform_message_to_stderr(caption, text);
    PlatformWindow* window = sdl_display_window();
    SDL_ShowSimpleMessageBox(message_box_kind(flags), caption, text,
                             window ? sdl_window_of(window) : nullptr);
}

// Ends the box's whole process group, SDL's own box process included.
void end_box_group(int) {
    kill(0, SIGKILL);
}

// The child: a process group of its own (SDL starts another process for the box), the quit
// signals back at their defaults, the box, and an exit that runs none of the game's clean-up.
// On Linux the group also ends when the game is killed outright (SIGKILL), which no handler of
// the game's can see: the child is told by a SIGTERM of its own.
[[noreturn]] void run_box_child(pid_t game, int done_fd, const char* caption, int32_t flags,
                                const char* text) {
    setpgid(0, 0);
    for (int signal : {SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
    std::signal(SIGTERM, end_box_group);
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    if (getppid() != game) _exit(0); // the game ended before the line above
    show_box(caption, flags, text);
    close(done_fd);
    _exit(0);
}

void reap(pid_t child) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
}

} // namespace

int32_t sdl_message_box(const char* caption, int32_t flags, const char* text) {
    const char* c = caption ? caption : "";
    const char* t = text ? text : "";
    // The child holds the pipe's write end until it ends: the read end then reports it closed.
    int done[2];
    if (pipe2(done, O_CLOEXEC) != 0) {
        show_box(c, flags, t);
        return PLATFORM_IDOK;
    }
    const pid_t game = getpid();
    const pid_t child = fork();
    if (child == 0) {
        close(done[0]);
        run_box_child(game, done[1], c, flags, t);
    }
    close(done[1]);
    if (child < 0) {
        close(done[0]);
        show_box(c, flags, t);
        return PLATFORM_IDOK;
    }
    setpgid(child, child); // also here, so the group exists before any signal is handled
    if (!sdl_wait_readable(done[0])) kill(-child, SIGKILL);
    close(done[0]);
    reap(child);
    return PLATFORM_IDOK;
}
