#pragma once
// Starting a helper program of the desktop (xdg-open, xdg-email) from inside a host: with an argument list, never
// through a shell, so no value can become a command or an option of another program; stdin is /dev/null. The exit
// is awaited a bounded time only: a program that stays in the foreground (a mail program's compose window) counts
// as started, and the caller goes on. No Qt here; texts are UTF-8.

#include <string>
#include <vector>

namespace platform::shell {

enum class LaunchOutcome {
    NotFound,     // the program is not on PATH or cannot be run
    Exited,       // ended within the wait; exitCode holds its status (128 + signal when killed)
    StillRunning, // still running after the wait; reaped in the background when it ends
};

struct LaunchResult {
    LaunchOutcome outcome = LaunchOutcome::NotFound;
    int exitCode = -1;
};

// How long launchProgram waits for the program to end.
constexpr int kDefaultLaunchWaitMs = 5000;

LaunchResult launchProgram(const std::string& program, const std::vector<std::string>& arguments,
                           int waitMs = kDefaultLaunchWaitMs);

} // namespace platform::shell
