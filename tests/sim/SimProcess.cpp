/*
 * Runs the simulator binary at VELKOR_SIM_PATH as a child process. Its stdout is discarded, and
 * its stderr feeds a pipe that the parent drains into m_stderrText. Spawn must come first. Start
 * then reads stderr until the ready line and records each "name host:port" line in m_ports for
 * Port. Wait polls the child without blocking and keeps draining stderr, so the text is complete
 * once the child is reaped; Stop sends SIGTERM first, and the destructor kills and reaps any child
 * still held in m_pid.
 */
#include "SimProcess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

SimProcess::~SimProcess() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_stderr >= 0)
        ::close(m_stderr);
}

void SimProcess::Spawn(const std::vector<std::string>& args) {
    int pipeFds[2];
    // Both ends are close-on-exec so the child keeps no copy of the read end; the dup2 below gives
    // it a stderr without that flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);

    // argv[0] is the binary path; argvStrings must outlive posix_spawn because argv points into
    // its buffers.
    std::vector<std::string> argvStrings{VELKOR_SIM_PATH};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const int result =
        posix_spawn(&m_pid, VELKOR_SIM_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // Kept even when spawning failed, so the destructor still closes the pipe.
    m_stderr = pipeFds[0];
    if (result != 0) {
        m_pid = -1;
        throw std::runtime_error("cannot start " VELKOR_SIM_PATH);
    }
}

bool SimProcess::ReadStderr(std::chrono::milliseconds timeout) {
    pollfd entry{m_stderr, POLLIN, 0};
    // A timeout or a poll failure counts as "nothing yet" and returns true; only a read of zero
    // bytes or a read error reports the end.
    if (::poll(&entry, 1, static_cast<int>(timeout.count())) <= 0)
        return true;
    char buffer[1024];
    const ssize_t count = ::read(m_stderr, buffer, sizeof buffer);
    if (count <= 0)
        return false;
    m_stderrText.append(buffer, static_cast<std::size_t>(count));
    return true;
}

void SimProcess::Start(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
    Spawn(args);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Each read waits at most 50 ms, so the deadline is checked about that often; if the child
    // exits first, the end of its stderr throws at once with what it wrote.
    while (m_stderrText.find("velkor-sim: ready\n") == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline ||
            !ReadStderr(std::chrono::milliseconds(50)))
            throw std::runtime_error("velkor-sim did not become ready: " + m_stderrText);
    }
    // Lines such as "velkor-sim: board16 127.0.0.1:41234".
    std::size_t start = 0;
    for (std::size_t end; (end = m_stderrText.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = m_stderrText.substr(start, end - start);
        const std::size_t blank = line.find(' ', 12);
        const std::size_t colon = line.rfind(':');
        if (line.rfind("velkor-sim: ", 0) == 0 && blank != std::string::npos && colon > blank)
            m_ports[line.substr(12, blank - 12)] =
                static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1)));
    }
}

std::uint16_t SimProcess::Port(const std::string& listener) const {
    auto found = m_ports.find(listener);
    if (found == m_ports.end())
        throw std::runtime_error("velkor-sim reported no " + listener + " listener");
    return found->second;
}

SimProcess::Exit SimProcess::Wait(std::chrono::milliseconds timeout) {
    Exit exit;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_pid > 0) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            exit.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        // Reading between polls paces the loop and keeps the pipe drained so the child does not
        // stall writing to stderr.
        ReadStderr(std::chrono::milliseconds(10));
    }
    // Collect what the child wrote before it ended, up to the end of the pipe.
    for (int i = 0; m_pid < 0 && m_stderr >= 0 && i < 50; ++i) {
        if (!ReadStderr(std::chrono::milliseconds(20)))
            break;
    }
    exit.stderrText = m_stderrText;
    return exit;
}

SimProcess::Exit SimProcess::Stop(std::chrono::milliseconds timeout) {
    if (m_pid > 0)
        ::kill(m_pid, SIGTERM);
    // If the child outlives the timeout, m_pid stays set and the destructor later sends SIGKILL.
    return Wait(timeout);
}

SimProcess::Exit SimProcess::RunToEnd(const std::vector<std::string>& args,
                                      std::chrono::milliseconds timeout) {
    // No ready line is awaited; if the child is still running when Wait returns, leaving this
    // scope kills it.
    SimProcess process;
    process.Spawn(args);
    return process.Wait(timeout);
}
