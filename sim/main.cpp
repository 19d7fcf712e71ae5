/*
 * Entry point of the simulator. It parses the options, printing usage and exiting 2 on an error or
 * 0 for help. It routes SIGTERM and SIGINT into a flag and ignores SIGPIPE. It then builds the
 * frame log and the simulator, prints the bound listeners and a ready line to stderr, and serves
 * until stopped. Any exception from construction or the loop is printed and exits 1.
 */
#include "FrameLog.h"
#include "Options.h"
#include "Simulator.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

// Written only by the handler and read by Simulator::Run; volatile sig_atomic_t is the type a
// handler may set.
volatile std::sig_atomic_t g_stopRequested = 0;

void RequestStop(int) {
    g_stopRequested = 1;
}

} // namespace

int main(int argc, char** argv) {
    auto parsed = sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "velkor-sim: %s\n%s", error->c_str(), sim::UsageText().c_str());
        return 2;
    }
    const sim::Options& options = std::get<sim::Options>(parsed);
    if (options.showHelp) {
        std::fputs(sim::UsageText().c_str(), stdout);
        return 0;
    }

    // The signals stay blocked except inside ppoll, so a stop can never slip in unnoticed
    // between the flag check and the wait.
    sigset_t stopSignals;
    sigset_t waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // The previous mask is saved as waitMask. Run hands it to ppoll, which restores it only while
    // waiting, so the two signals arrive only there.
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // With SIGPIPE ignored, writing to a peer that has gone fails with EPIPE instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        // An empty logFile selects FrameLog's default constructor; otherwise the log is built from
        // the given file name.
        std::unique_ptr<sim::FrameLog> log = options.logFile.empty()
                                                 ? std::make_unique<sim::FrameLog>()
                                                 : std::make_unique<sim::FrameLog>(options.logFile);
        sim::Simulator simulator(options, *log);
        for (const std::string& line : simulator.ListenerDescriptions())
            std::fprintf(stderr, "velkor-sim: %s\n", line.c_str());
        std::fputs("velkor-sim: ready\n", stderr);
        // Flushed so that a process watching stderr sees "ready" before the loop begins.
        std::fflush(stderr);
        simulator.Run(g_stopRequested, waitMask);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velkor-sim: %s\n", error.what());
        return 1;
    }
    return 0;
}
