#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// Runs the velkor-sim binary as a child process. Start() waits for "velkor-sim: ready" and reads
// the ports it reports; the destructor kills a child still running.
class SimProcess {
public:
    struct Exit {
        int code = -1; // exit code, or -1 when killed by a signal or still running
        std::string stderrText;
    };

    SimProcess() = default;
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess();

    // Starts with `args`; stdout goes to /dev/null. Throws std::runtime_error when it does not
    // become ready within `timeout`.
    void Start(const std::vector<std::string>& args,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The port printed for "board16", "board8" or "control".
    std::uint16_t Port(const std::string& listener) const;
    // Sends SIGTERM and waits for the exit.
    Exit Stop(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits for the child to end by itself.
    Exit Wait(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Runs to completion (for argument errors) and returns the exit and what it wrote to stderr.
    static Exit RunToEnd(const std::vector<std::string>& args,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    void Spawn(const std::vector<std::string>& args);
    bool ReadStderr(std::chrono::milliseconds timeout); // false at end of file

    pid_t m_pid = -1;
    int m_stderr = -1;
    std::string m_stderrText;
    std::map<std::string, std::uint16_t> m_ports;
};
