#pragma once

#include "Board16.h"
#include "Board8.h"
#include "FrameBuffer.h"
#include "FrameLog.h"
#include "Options.h"
#include "OutputQueue.h"
#include "Socket.h"

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct ConnectionCounts {
    int accepted = 0; // since the last reset
    int open = 0;
};

// Both boards and the control port on one single-threaded poll() loop.
class Simulator {
public:
    // Opens every listener; throws std::runtime_error when one cannot be opened.
    Simulator(const Options& options, FrameLog& log);

    // "board16 127.0.0.1:3000" etc., with the ports actually bound.
    std::vector<std::string> ListenerDescriptions() const;

    // Serves until `stop` becomes nonzero or a control client says "quit". Signals are expected
    // to be blocked; `waitMask` is the mask under which poll may be interrupted by them.
    void Run(const volatile std::sig_atomic_t& stop, const sigset_t& waitMask);

    // Operations of the control port.
    // All relays off, no faults (listeners back), histories, reply and flood record cleared.
    // Returns an error text when a listener could not be opened again.
    std::optional<std::string> Reset();
    // Returns an error text when a listener could not be opened again.
    std::optional<std::string> SetFaults(BoardId board, const Faults& faults);
    const std::deque<std::string>& History(BoardId board) const { return m_log.History(board); }
    std::uint16_t Mask16() const { return m_board16.Mask(); }
    std::uint8_t Mask8() const { return m_board8.Mask(); }
    void SetMask16(std::uint16_t mask) { m_board16.SetMask(mask); }
    void SetMask8(std::uint8_t mask) { m_board8.SetMask(mask); }
    // Writes `bytes` at once to every open board16 connection; returns how many got them.
    int Inject16(const Bytes& bytes);
    void SetNextReply8(const Bytes& bytes) { m_nextReply8 = bytes; }
    ConnectionCounts Counts(BoardId board) const;
    std::optional<std::uint16_t> LastFlood16() const { return m_lastFlood16; }
    void Quit() { m_quit = true; }

private:
    enum class Role { Board16, Board8, Control };

    struct Connection {
        Connection(Role role, int number, Fd fd, std::size_t frameSize)
            : role(role), number(number), fd(std::move(fd)), frames(frameSize) {}
        Role role;
        int number;
        Fd fd;
        FrameBuffer frames;
        std::string controlInput;
        OutputQueue scheduled;
        Bytes unsent;          // handed over for sending, not yet taken by the kernel
        int framesCounted = 0; // since opening, or since the board's faults were last set
        bool closed = false;
    };

    struct BoardSide {
        BoardId id;
        std::optional<Endpoint> endpoint; // nothing: board switched off
        Fd listener;
        Faults faults;
        int accepted = 0;
    };

    BoardSide& Side(BoardId board) { return board == BoardId::Board16 ? m_side16 : m_side8; }
    const BoardSide& Side(BoardId board) const;
    static BoardId BoardOf(Role role) {
        return role == Role::Board16 ? BoardId::Board16 : BoardId::Board8;
    }

    // Simulator.cpp: sockets and timers.
    std::optional<std::string> UpdateListener(BoardSide& side);
    void AcceptAll(Role role, const Fd& listener);
    void ReadFrom(Connection& connection);
    void ReadControl(Connection& connection, const std::uint8_t* data, std::size_t size);
    void Flush(Connection& connection);
    void Pump(Connection& connection, Clock::time_point now);
    void Drop(Connection& connection, bool reset);
    void FloodTick(Clock::time_point now);
    std::optional<Clock::time_point> NextDeadline() const;

    // SimulatorBoards.cpp: what the boards do with a frame.
    void HandleFrame(Connection& connection, const Bytes& frame);
    void HandleFrame16(Connection& connection, const Bytes& frame);
    void HandleFrame8(Connection& connection, const Bytes& frame);
    void Answer(Connection& connection, const Bytes& reply, const Faults& faults);

    FrameLog& m_log;
    Board16 m_board16;
    Board8 m_board8;
    BoardSide m_side16{BoardId::Board16, std::nullopt, Fd{}, Faults{}, 0};
    BoardSide m_side8{BoardId::Board8, std::nullopt, Fd{}, Faults{}, 0};
    Endpoint m_controlEndpoint;
    Fd m_controlListener;
    std::vector<std::unique_ptr<Connection>> m_connections;
    int m_nextConnectionNumber = 1;
    std::optional<Bytes> m_nextReply8;
    std::optional<std::uint16_t> m_lastFlood16;
    Clock::time_point m_nextFlood{};
    bool m_quit = false;
};

} // namespace sim
