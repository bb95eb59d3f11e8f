/*
 * Starts a program with posix_spawnp and polls for its end until a deadline. A child that ends in
 * time is reaped in the loop and its status translated by statusCode; one that does not is handed
 * to a detached thread that reaps it later. Either way the caller gets an outcome and never has to
 * wait on the pid itself.
 */
#include "platform/shell/launch.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform::shell {

namespace {

int statusCode(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

class SpawnActions {
public:
    SpawnActions()
    {
        posix_spawn_file_actions_init(&FActions);
        posix_spawn_file_actions_addopen(&FActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&FActions); }
    // A copy would destroy the same file actions twice.
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &FActions; }

private:
    posix_spawn_file_actions_t FActions;
};

} // namespace

LaunchResult launchProgram(const std::string& program, const std::vector<std::string>& arguments, int waitMs)
{
    // The program name becomes argv[0]. The list must be complete before pointers are taken from
    // it, since growing the vector would move the strings.
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);

    SpawnActions actions;
    pid_t pid = 0;
    // glibc reports a failed exec of the child as the spawn's own result.
    if (posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, pointers.data(), environ) != 0)
        return {LaunchOutcome::NotFound, -1};

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        int status = 0;
        // Polled before the deadline is checked, so even a wait of 0 looks once.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return {LaunchOutcome::Exited, statusCode(status)};
        // The child can no longer be waited for, so its status is unknown and -1 stands for it.
        if (done < 0 && errno != EINTR)
            return {LaunchOutcome::Exited, -1};
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still in the foreground: it is started; reap it whenever it ends so no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {LaunchOutcome::StillRunning, -1};
}

} // namespace platform::shell
