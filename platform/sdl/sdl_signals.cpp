// The SDL host's quit signals: SIGINT, SIGTERM and SIGHUP become a quit request, seen by the
// event pump and by every wait of the host on a child process (a message box, a dialog);
// SIGPIPE is ignored.
#include "platform/sdl/sdl_internal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t quit_signalled = 0;
// A byte is written to wake_fds[1] for each signal, so that a wait in poll wakes even when the
// signal was delivered to another thread.
int wake_fds[2] = {-1, -1};

void on_quit_signal(int) {
    const int saved = errno;
    quit_signalled = 1;
    const char byte = 1;
    if (wake_fds[1] >= 0 && write(wake_fds[1], &byte, 1) < 0) {
        // The pipe is full: a wake-up is already pending.
    }
    errno = saved;
}

void drain_wake_pipe() {
    char bytes[64];
    while (read(wake_fds[0], bytes, sizeof bytes) > 0) {}
}

} // namespace

void sdl_install_quit_signals() {
    if (wake_fds[0] < 0 && pipe2(wake_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_fds[0] = wake_fds[1] = -1;
    }
    struct sigaction action = {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // SDL's own calls go on as if nothing happened
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    // A message written to a pipe whose reader has gone (stderr, say) fails with EPIPE and is
    // lost; it does not end the program.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

bool sdl_take_quit_signal() {
    if (!quit_signalled) return false;
    quit_signalled = 0;
    return true;
}

bool sdl_wait_readable(int fd) {
    pollfd watched[2] = {{fd, POLLIN, 0}, {wake_fds[0], POLLIN, 0}};
    while (!quit_signalled) {
        if (poll(watched, wake_fds[0] >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            return true; // let the caller's read meet the fault
        }
        if (watched[0].revents != 0) return true;
        if (watched[1].revents != 0) drain_wake_pipe();
    }
    return false;
}
