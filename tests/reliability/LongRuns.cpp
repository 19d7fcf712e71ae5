/*
 * Builds the reports of the long runs against the simulated boards. Each Run function passes a
 * body to Measured, which first checks that no connection of an earlier program is still open,
 * then resets the simulator and starts a fresh program. The body warms the program up, calls
 * markStart to read the start figures, and does its work; Measured then checks that the program
 * still runs, that no box is left open, and that the end figures have not grown past
 * kRunAllowance, before it kills the program. WarmUpThenRun splits a step into warm-up numbers and
 * measured numbers, so the start figures are taken after the first use. Failures are texts, and an
 * empty text means the run passed.
 */
#include "LongRuns.h"

#include "Narrow.h"
#include "Panels.h"
#include "ProgramSession.h"
#include "SimBoards.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

namespace reliability {

using namespace std::chrono_literals;

namespace {

using e2e::Narrow;
using e2e::ProgramSession;
using uidriver::Timeout;
namespace velkor16 = e2e::velkor16;
namespace velkor8 = e2e::velkor8;

// A flood's backlog may still be on its way to the window when the flood stops.
constexpr Timeout kFloodCatchUp = 20000ms;

// Quotes the box's text, or reads "no box" when the optional is empty.
std::string Shown(const std::optional<std::wstring>& box) {
    return box ? "\"" + Narrow(*box) + "\"" : "no box";
}

// Runs `body` against a freshly started program and reports it with the figures around it:
// `start` once the program is warmed up (body calls `markStart`), `end` after the body, and the
// growth check. The body sets its counts and returns a failure text or nothing.
template <class Body>
RunReport Measured(std::string run, std::string checked, const std::string& program,
                   const e2e::Panel& panel, SimControl& sim, Body body) {
    // Checks run in order, and each later check runs only while failure is still empty, so the
    // first failure is the one reported.
    RunReport report;
    report.run = std::move(run);
    report.checked = std::move(checked);
    // The previous program is gone; so must be its connection, before the reset.
    if (!e2e::WaitForOpenConnections(sim, panel.board, 0)) {
        report.failure = "a connection of an earlier program is still open";
        return report;
    }
    sim.Reset();
    // If the session cannot start, the report keeps no figures, and Summary shows "-" for both
    // ends.
    ProgramSession session(program, panel);
    if (!session.Started()) {
        report.failure = "cannot start " + program;
        return report;
    }
    // The body receives a copy of this lambda; it still writes report.start because it captures
    // report and session by reference.
    auto markStart = [&] {
        report.start = ReadProcessFigures(session.ProcessId());
        return report.start.has_value();
    };
    report.failure = body(session, markStart, report.figures);
    // A body that returns no failure but never called markStart still fails here.
    if (report.failure.empty() && !report.start)
        report.failure = "cannot read the program's figures";
    if (report.failure.empty() && !session.Running())
        report.failure = "the program ended";
    if (report.failure.empty()) {
        if (const auto box = session.BoxWithin(0ms))
            report.failure = "a box was left open: " + Shown(box);
    }
    // The end figures are read even after a failure, so Summary can show them.
    report.end = ReadProcessFigures(session.ProcessId());
    if (report.failure.empty() && !report.end)
        report.failure = "cannot read the program's figures at the end";
    // Both optionals are known to be set at this point, because the two checks above would
    // otherwise have left a failure.
    if (report.failure.empty())
        report.failure = GrowthBeyond(*report.start, *report.end, kRunAllowance);
    session.Kill();
    return report;
}

// Runs `step` for each warm-up number, reads the start figures, then runs it for first..last;
// the first failure, or empty.
template <class MarkStart, class Step>
std::string WarmUpThenRun(std::initializer_list<int> warmUp, MarkStart& markStart, int first,
                          int last, Step& step) {
    // In RunExchanges8, for example, the warm-up {0, 8} clicks relay 1 twice (0 % 8 + 1 and 8 % 8
    // + 1), switching it on and then off again.
    for (int n : warmUp) {
        if (std::string failure = step(n); !failure.empty())
            return failure;
    }
    if (!markStart())
        return "cannot read the program's figures";
    for (int n = first; n <= last; ++n) {
        if (std::string failure = step(n); !failure.empty())
            return failure;
    }
    return {};
}

std::string Connect16(ProgramSession& session) {
    // ClickForBox yields an optional, and comparing it with a text is unequal when no box
    // appeared, so a missing box also fails.
    const auto box = session.ClickForBox(velkor16::kConnect);
    if (box != L"Connet sucessful.")
        return "Connect showed " + Shown(box);
    if (session.Text(velkor16::kConnect) != L"Close")
        return "Connect caption after connecting: " + Narrow(session.Text(velkor16::kConnect));
    return {};
}

// The window still works: a Refresh reaches the board and its answer shows.
std::string RefreshShows16(ProgramSession& session, SimControl& sim, uint16_t mask) {
    sim.Set16(velkor16::MaskHex(mask));
    if (!session.ClickAndWait(velkor16::kRefresh))
        return "Refresh was not handled";
    if (!session.WaitForCaptions(velkor16::CaptionsFor(mask)))
        return "the status " + velkor16::MaskHex(mask) + " did not show after Refresh";
    return {};
}

// Connects, shows a fresh status and closes again, so the figures compare like with like; empty
// when all of that worked.
std::string StillWorks16(ProgramSession& session, SimControl& sim, uint16_t mask) {
    std::string failure = Connect16(session);
    if (failure.empty())
        failure = RefreshShows16(session, sim, mask);
    // Clicking Connect while connected closes the connection, and the caption must then read
    // Connect again.
    if (failure.empty() && (!session.ClickAndWait(velkor16::kConnect) ||
                            session.Text(velkor16::kConnect) != L"Connect"))
        failure = "Close did not give Connect";
    return failure;
}

} // namespace

// A "-" stands in the summary for figures that could not be read.
std::string Summary(const RunReport& report) {
    return report.run + ": " + (report.start ? Describe(*report.start) : "-") + " -> " +
           (report.end ? Describe(*report.end) : "-") + "; " + report.figures;
}

RunReport RunConnectCloseCycles16(const Programs& programs, SimControl& sim, int cycles) {
    return Measured(
        "Velkor16 connect/close x" + std::to_string(cycles),
        "each cycle: \"Connet sucessful.\", Close, Connect; one connection each; "
        "Refresh works at the end; figures",
        programs.velkor16, velkor16::kPanel, sim,
        [&](ProgramSession& session, auto markStart, std::string& figures) -> std::string {
            auto cycle = [&](int n) -> std::string {
                if (std::string failure = Connect16(session); !failure.empty())
                    return "cycle " + std::to_string(n) + ": " + failure;
                if (!session.ClickAndWait(velkor16::kConnect) ||
                    session.Text(velkor16::kConnect) != L"Connect")
                    return "cycle " + std::to_string(n) + ": Close did not give Connect";
                return {};
            };
            // The first connection starts what stays for the program's life (Winsock,
            // classes).
            if (std::string failure = WarmUpThenRun({0}, markStart, 1, cycles, cycle);
                !failure.empty())
                return failure;
            if (!e2e::WaitForOpenConnections(sim, e2e::Board::Relay16, 0))
                return "a closed connection stayed open at the board";
            // The count is read before StillWorks16 connects once more, so it covers warm-up cycle
            // 0 and the measured cycles: 50 cycles give 51.
            const int accepted = sim.Conns16().accepted;
            figures = std::to_string(accepted) + " connections";
            if (accepted != cycles + 1)
                return "the board accepted " + std::to_string(accepted) + " connections, not " +
                       std::to_string(cycles + 1);
            if (std::string failure = StillWorks16(session, sim, 0x5AA5); !failure.empty())
                return "after the cycles: " + failure;
            return {};
        });
}

RunReport RunRefusedConnects16(const Programs& programs, SimControl& sim, int attempts) {
    return Measured(
        "Velkor16 refused connect x" + std::to_string(attempts),
        "each attempt: \"Connet fail\", Connect stays; then a connect and Refresh "
        "work; figures",
        programs.velkor16, velkor16::kPanel, sim,
        [&](ProgramSession& session, auto markStart, std::string& figures) -> std::string {
            // The fault is set before the warm-up, so attempt 0 is refused too, and 50 attempts
            // report 51 refused.
            sim.Fault16("refuse");
            auto attempt = [&](int n) -> std::string {
                const auto box = session.ClickForBox(velkor16::kConnect);
                if (box != L"Connet fail")
                    return "attempt " + std::to_string(n) + ": Connect showed " + Shown(box);
                if (session.Text(velkor16::kConnect) != L"Connect")
                    return "attempt " + std::to_string(n) + ": the caption left Connect";
                return {};
            };
            if (std::string failure = WarmUpThenRun({0}, markStart, 1, attempts, attempt);
                !failure.empty())
                return failure;
            figures = std::to_string(attempts + 1) + " refused";
            sim.Fault16("none");
            if (std::string failure = StillWorks16(session, sim, 0xA55A); !failure.empty())
                return "once the board listens: " + failure;
            return {};
        });
}

RunReport RunExchanges8(const Programs& programs, SimControl& sim, int exchanges) {
    return Measured(
        "Velkor exchanges x" + std::to_string(exchanges),
        "each click's reply on its button; all nine captions, the board's relays "
        "and its frame count at the end; figures",
        programs.velkor8, velkor8::kPanel, sim,
        [&](ProgramSession& session, auto markStart, std::string& figures) -> std::string {
            // Connecting sends no frame that the frame count below expects; that count is
            // exchanges + 2, the two warm-up clicks included.
            const auto box = session.ClickForBox(velkor8::kConnect);
            if (box != L"Connet sucessful.")
                return "Connect showed " + Shown(box);
            unsigned mask = 0;
            bool allOn = false;
            auto exchange = [&](int n) -> std::string {
                // n = 0 gives relay 1, n = 7 gives relay 8, and n = 8 gives relay 1 again. The
                // measured run starts at n = 0 with relay 1 off, because the warm-up switched it
                // off again.
                const int relay = n % 8 + 1;
                const unsigned bit = 1u << (relay - 1);
                if (!session.ClickAndWait(velkor8::RelayId(relay), velkor8::kExchangeLimit))
                    return "exchange " + std::to_string(n) + " did not end";
                // mask models the board: each click flips its relay's bit.
                mask ^= bit;
                // allOn becomes true when all eight bits are on and false when none are, and
                // otherwise keeps its last value.
                allOn = mask == 0xFF ? true : mask == 0 ? false : allOn;
                // Each step compares only the clicked relay's caption; all nine captions are
                // compared once at the end.
                const std::wstring expected =
                    velkor8::CaptionsFor(static_cast<uint8_t>(mask), allOn)[relay - 1];
                if (session.Text(velkor8::RelayId(relay)) != expected)
                    return "exchange " + std::to_string(n) + ": relay " + std::to_string(relay) +
                           " shows " + Narrow(session.Text(velkor8::RelayId(relay)));
                return {};
            };
            // Warm-up: relay 1 on and off again.
            if (std::string failure = WarmUpThenRun({0, 8}, markStart, 0, exchanges - 1, exchange);
                !failure.empty())
                return failure;
            const auto expected = velkor8::CaptionsFor(static_cast<uint8_t>(mask), allOn);
            if (session.Captions() != expected)
                return "the nine captions differ from the relays switched";
            const std::string state = sim.State8();
            // The board's state is a hex string, which is parsed and compared with the mask
            // modelled from the clicks.
            if (std::stoul(state, nullptr, 16) != mask)
                return "the board's relays are " + state;
            const int frames = e2e::TimesLogged(sim, e2e::Board::Relay8, "rx ");
            figures = std::to_string(frames) + " frames at the board";
            if (frames != exchanges + 2)
                return "the board received " + std::to_string(frames) + " frames, not " +
                       std::to_string(exchanges + 2);
            return {};
        });
}

RunReport RunStatusFlood16(const Programs& programs, SimControl& sim, int rate,
                           std::chrono::seconds duration) {
    return Measured(
        "Velkor16 flood " + std::to_string(rate) + "/s x" + std::to_string(duration.count()) + " s",
        "caption reads answered within " + std::to_string(e2e::kResponsive.count()) +
            " ms throughout; the last status shown after; Refresh works; figures",
        programs.velkor16, velkor16::kPanel, sim,
        [&](ProgramSession& session, auto markStart, std::string& figures) -> std::string {
            if (std::string failure = Connect16(session); !failure.empty())
                return failure;
            // Status 0 is shown before the flood, so the flood's count starts from a known caption
            // state.
            if (std::string failure = RefreshShows16(session, sim, 0x0000); !failure.empty())
                return failure;
            if (!markStart())
                return "cannot read the program's figures";

            sim.Fault16("flood:" + std::to_string(rate));
            int reads = 0;
            int unanswered = 0;
            auto slowest = Timeout::zero();
            const auto stop = std::chrono::steady_clock::now() + duration;
            while (std::chrono::steady_clock::now() < stop) {
                // Each round reads two captions, each limited to kResponsive; a read that returns
                // nothing counts as unanswered, and slowest keeps the longest wait seen.
                for (int id : {velkor16::kRelay1, velkor16::kRelayAll}) {
                    const auto asked = std::chrono::steady_clock::now();
                    ++reads;
                    if (!session.TextWithin(id, e2e::kResponsive))
                        ++unanswered;
                    slowest = std::max(slowest, std::chrono::duration_cast<Timeout>(
                                                    std::chrono::steady_clock::now() - asked));
                }
                Sleep(20);
            }
            sim.Fault16("none");
            // This is read after the flood has stopped, so it is the final frame; the text "none"
            // means no flood frame was sent.
            const std::string last = sim.LastFlood16();
            figures = std::to_string(reads) + " reads, slowest " + std::to_string(slowest.count()) +
                      " ms";
            if (unanswered > 0)
                return std::to_string(unanswered) + " of " + std::to_string(reads) +
                       " caption reads went unanswered during the flood";
            if (last == "none")
                return "the board sent no flood frame";
            // The flood counts the relay mask up from 0, one frame at a time.
            const auto frames = std::stoul(last, nullptr, 16);
            char rateText[96];
            std::snprintf(rateText, sizeof rateText, "%lu frames, %.0f/s (%d/s asked)", frames,
                          static_cast<double>(frames) / static_cast<double>(duration.count()),
                          rate);
            figures = std::string(rateText) + "; " + figures;
            // Since the mask counts up from 0, the last mask equals the frame count, wrapped by
            // the cast to 16 bits: 3000 frames show 0x0BB8, and 65536 frames would show 0.
            const auto lastMask = static_cast<uint16_t>(frames);
            // kFloodCatchUp allows for the backlog still on its way to the window.
            if (!session.WaitForCaptions(velkor16::CaptionsFor(lastMask), kFloodCatchUp))
                return "the last flood status " + last + " did not show";
            if (!session.Responsive())
                return "the window does not answer after the flood";
            // The result of a final Refresh, with a status different from the one already shown,
            // is the run's failure text, or empty.
            return RefreshShows16(session, sim, 0x5AA5);
        });
}

} // namespace reliability
