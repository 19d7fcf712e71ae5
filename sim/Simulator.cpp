/*
 * Runs the single-threaded event loop. Each pass builds a poll set from the three listeners and
 * every connection, and waits in ppoll until there is I/O or the next deadline (a flood tick or a
 * scheduled piece). It then accepts new connections, flushes and reads the ready ones, pumps due
 * pieces, runs the flood and erases closed connections. Board connections feed a FrameBuffer whose
 * whole frames go to HandleFrame; control connections collect text lines for
 * ExecuteControlCommand. Drop only marks a connection closed, and removal waits until the end of
 * the pass, so connection references and poll indices stay valid throughout it.
 */
#include "Simulator.h"

#include "ControlCommands.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>

namespace sim {

namespace {

constexpr std::size_t kReadChunk = 4096;
// A control line longer than this is no command; the client is dropped.
constexpr std::size_t kMaxControlLine = 65536;

// Rates from 1 to 100000 give periods from one second down to 10 µs, with the division truncating:
// rate 3 gives 333333333 ns. Every caller here checks rate > 0 first.
std::chrono::nanoseconds FloodPeriod(int rate) {
    return std::chrono::nanoseconds(1000000000 / rate);
}

// A flood that fell further behind than this restarts from now instead of sending the backlog.
constexpr auto kFloodMaxLag = std::chrono::milliseconds(100);

} // namespace

// BoundPort replaces a requested port 0 with the one actually bound, so ListenerDescriptions
// reports real ports.
Simulator::Simulator(const Options& options, FrameLog& log)
    : m_log(log), m_controlEndpoint(options.control) {
    m_side16.endpoint = options.board16;
    m_side8.endpoint = options.board8;
    m_controlListener = Listen(m_controlEndpoint);
    m_controlEndpoint.port = BoundPort(m_controlListener);
    for (BoardId board : {BoardId::Board16, BoardId::Board8}) {
        BoardSide& side = Side(board);
        if (side.endpoint) {
            // Bind even when starting in "refuse": a bad address fails now, and a port the
            // system picks is fixed for when the listener comes back.
            side.listener = Listen(*side.endpoint);
            side.endpoint->port = BoundPort(side.listener);
        }
        const Faults& faults = board == BoardId::Board16 ? options.faults16 : options.faults8;
        // With refuse set, SetFaults closes the listener just opened. Any error aborts
        // construction.
        if (auto error = SetFaults(board, faults))
            throw std::runtime_error(*error);
    }
}

const Simulator::BoardSide& Simulator::Side(BoardId board) const {
    return board == BoardId::Board16 ? m_side16 : m_side8;
}

std::vector<std::string> Simulator::ListenerDescriptions() const {
    std::vector<std::string> lines;
    if (m_side16.endpoint)
        lines.push_back("board16 " + m_side16.endpoint->ToString());
    if (m_side8.endpoint)
        lines.push_back("board8 " + m_side8.endpoint->ToString());
    lines.push_back("control " + m_controlEndpoint.ToString());
    return lines;
}

// The listener is wanted only while the board is on and not refusing. An existing valid listener
// is kept, and closing is done through Close.
std::optional<std::string> Simulator::UpdateListener(BoardSide& side) {
    const bool wanted = side.endpoint && !side.faults.refuse;
    if (!wanted) {
        side.listener.Close();
        return std::nullopt;
    }
    if (side.listener.Valid())
        return std::nullopt;
    try {
        side.listener = Listen(*side.endpoint);
    } catch (const std::exception& error) {
        // Marking the board as refusing keeps its fault state consistent with the missing
        // listener, and the error text goes back to the caller.
        side.faults.refuse = true;
        return std::string(error.what());
    }
    return std::nullopt;
}

std::optional<std::string> Simulator::SetFaults(BoardId board, const Faults& faults) {
    BoardSide& side = Side(board);
    // The flood schedule restarts only when the rate changes to a new non-zero value, so setting
    // the same rate again keeps its phase.
    const bool floodStarts = faults.floodRate > 0 && faults.floodRate != side.faults.floodRate;
    side.faults = faults;
    // Zeroing the counters makes close:N and reset:N count from when the faults were set.
    for (auto& connection : m_connections) {
        if (connection->role != Role::Control && BoardOf(connection->role) == board)
            connection->framesCounted = 0;
    }
    if (floodStarts)
        m_nextFlood = Clock::now() + FloodPeriod(faults.floodRate);
    return UpdateListener(side);
}

// Returns both boards to zero relays and default faults, and clears the history, the reply and
// flood state and the accept counts. Open connections stay open. Both SetFaults calls run even if
// the first fails; the first error is returned.
std::optional<std::string> Simulator::Reset() {
    m_board16.SetMask(0);
    m_board8.SetMask(0);
    auto error16 = SetFaults(BoardId::Board16, Faults{});
    auto error8 = SetFaults(BoardId::Board8, Faults{});
    m_log.ClearHistory();
    m_nextReply8.reset();
    m_lastFlood16.reset();
    m_side16.accepted = 0;
    m_side8.accepted = 0;
    return error16 ? error16 : error8;
}

ConnectionCounts Simulator::Counts(BoardId board) const {
    ConnectionCounts counts;
    counts.accepted = Side(board).accepted;
    for (const auto& connection : m_connections) {
        // Connections already dropped but not yet erased are not counted as open.
        if (!connection->closed && connection->role != Role::Control &&
            BoardOf(connection->role) == board)
            ++counts.open;
    }
    return counts;
}

// The bytes go straight to unsent, bypassing the scheduled queue, so split and delay do not apply
// and they may go ahead of pending replies. Returns the number of open sixteen-relay connections
// they were queued on.
int Simulator::Inject16(const Bytes& bytes) {
    int written = 0;
    for (auto& connection : m_connections) {
        if (connection->closed || connection->role != Role::Board16)
            continue;
        connection->unsent.insert(connection->unsent.end(), bytes.begin(), bytes.end());
        m_log.Record(BoardId::Board16, connection->number, "tx " + ToHex(bytes), "(injected)");
        Flush(*connection);
        ++written;
    }
    return written;
}

// Accepts until AcceptConnection yields an invalid descriptor. Control clients get number 0 and a
// frame size of 1, and they are neither logged nor counted.
void Simulator::AcceptAll(Role role, const Fd& listener) {
    for (;;) {
        Fd socket = AcceptConnection(listener);
        if (!socket.Valid())
            return;
        if (role == Role::Control) {
            m_connections.push_back(std::make_unique<Connection>(role, 0, std::move(socket), 1));
            continue;
        }
        const BoardId board = BoardOf(role);
        BoardSide& side = Side(board);
        const std::size_t frameSize =
            role == Role::Board16 ? Board16::kFrameSize : Board8::kFrameSize;
        // One counter numbers connections across both boards, so the numbers are unique in the
        // log.
        auto connection = std::make_unique<Connection>(role, m_nextConnectionNumber++,
                                                       std::move(socket), frameSize);
        ++side.accepted;
        m_log.Record(board, connection->number, "open");
        const std::optional<int> limit =
            side.faults.closeAfter ? side.faults.closeAfter : side.faults.resetAfter;
        // With close:0 or reset:0 the connection is logged as opened and dropped at once. It is
        // never added to m_connections and is destroyed here.
        if (limit && *limit == 0)
            Drop(*connection, side.faults.resetAfter.has_value());
        else
            m_connections.push_back(std::move(connection));
    }
}

void Simulator::ReadFrom(Connection& connection) {
    std::uint8_t buffer[kReadChunk];
    const ssize_t received = ::recv(connection.fd.Get(), buffer, sizeof buffer, 0);
    // A would-block or interrupted read is not an error; the next poll retries it.
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    // Zero bytes means the peer closed. Any other failure is treated the same way.
    if (received <= 0) {
        Drop(connection, false);
        return;
    }
    const auto size = static_cast<std::size_t>(received);
    if (connection.role == Role::Control) {
        ReadControl(connection, buffer, size);
        return;
    }
    connection.frames.Append(buffer, size);
    // HandleFrame may drop the connection (for instance on close:N), so no further buffered frames
    // are handled after that.
    while (!connection.closed) {
        std::optional<Bytes> frame = connection.frames.Next();
        if (!frame)
            break;
        HandleFrame(connection, *frame);
    }
}

void Simulator::ReadControl(Connection& connection, const std::uint8_t* data, std::size_t size) {
    connection.controlInput.append(reinterpret_cast<const char*>(data), size);
    std::size_t end;
    // Flush inside the loop may drop the client, which ends processing of any further lines.
    while (!connection.closed && (end = connection.controlInput.find('\n')) != std::string::npos) {
        std::string line = connection.controlInput.substr(0, end);
        connection.controlInput.erase(0, end + 1);
        // CRLF line endings are accepted.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string reply;
        for (const std::string& replyLine : ExecuteControlCommand(*this, line))
            reply += replyLine + "\n";
        reply += ".\n";
        connection.unsent.insert(connection.unsent.end(), reply.begin(), reply.end());
        Flush(connection);
    }
    // Tested after all complete lines are consumed, so only an unterminated remainder over the
    // limit drops the client.
    if (connection.controlInput.size() > kMaxControlLine)
        Drop(connection, false);
}

void Simulator::Flush(Connection& connection) {
    while (!connection.closed && !connection.unsent.empty()) {
        // MSG_NOSIGNAL stops a vanished peer from raising SIGPIPE. MSG_DONTWAIT keeps the loop
        // from blocking.
        const ssize_t sent = ::send(connection.fd.Get(), connection.unsent.data(),
                                    connection.unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return; // poll reports when the socket takes more
        // A zero-byte send is treated like a failed one.
        if (sent <= 0) {
            Drop(connection, false);
            return;
        }
        // Only the bytes actually sent are removed, so a partial send resumes where it stopped.
        connection.unsent.erase(connection.unsent.begin(), connection.unsent.begin() + sent);
    }
}

void Simulator::Pump(Connection& connection, Clock::time_point now) {
    // Flush may drop the connection between pieces, so later pieces are discarded once it closes.
    for (OutputQueue::Piece& piece : connection.scheduled.TakeDue(now)) {
        if (connection.closed)
            return;
        connection.unsent.insert(connection.unsent.end(), piece.bytes.begin(), piece.bytes.end());
        // The tx line is logged when the frame's last piece is handed to the socket, not when the
        // peer has received it.
        if (piece.completes)
            m_log.Record(BoardOf(connection.role), connection.number,
                         "tx " + ToHex(*piece.completes));
        // One send per piece, so that split pieces leave as separate segments.
        Flush(connection);
    }
}

// Calling it again is harmless. The connection stays in m_connections until Run erases it at the
// end of the pass.
void Simulator::Drop(Connection& connection, bool reset) {
    if (connection.closed)
        return;
    if (connection.role != Role::Control) {
        const BoardId board = BoardOf(connection.role);
        // Bytes of a partial frame are logged as rejected before the close line.
        if (!connection.frames.Pending().empty())
            m_log.Record(board, connection.number,
                         "rx-rejected " + ToHex(connection.frames.Pending()), "incomplete frame");
        m_log.Record(board, connection.number, "close", reset ? "(reset)" : "");
    }
    if (reset)
        ResetAndClose(connection.fd);
    else
        connection.fd.Close();
    // Clearing the queue removes this connection's deadlines from NextDeadline.
    connection.scheduled.Clear();
    connection.closed = true;
}

void Simulator::FloodTick(Clock::time_point now) {
    const int rate = m_side16.faults.floodRate;
    if (rate == 0 || now < m_nextFlood)
        return;
    const auto period = FloodPeriod(rate);
    // A lag over 100 ms resets the schedule, so one frame goes out instead of a burst.
    if (now - m_nextFlood > kFloodMaxLag)
        m_nextFlood = now;
    // Every frame that is due goes out now: the deadlines advance from the previous
    // deadline, not from the moment of waking, so the rate holds however late the tick runs.
    int due = 0;
    // At rate 1000 (1 ms period), a tick 3.5 ms after the deadline counts 4 due frames and moves
    // the deadline 4 ms on.
    while (m_nextFlood <= now) {
        ++due;
        m_nextFlood += period;
    }
    const bool anyone = std::any_of(m_connections.begin(), m_connections.end(), [](const auto& c) {
        return !c->closed && c->role == Role::Board16;
    });
    // Deadlines have already advanced, but with no listener the relay counter does not move.
    if (!anyone)
        return;
    std::vector<Bytes> frames;
    auto mask = m_board16.Mask();
    for (int i = 0; i < due; ++i) {
        // The counter wraps at 16 bits: 0xFFFF is followed by 0.
        mask = static_cast<std::uint16_t>(mask + 1);
        const Board16::Frame frame = Board16::StatusFrame(mask);
        frames.emplace_back(frame.begin(), frame.end());
    }
    // The relays end on the last value sent, and each status frame carries one step of the count.
    m_board16.SetMask(mask);
    for (auto& connection : m_connections) {
        if (connection->closed || connection->role != Role::Board16)
            continue;
        for (const Bytes& frame : frames)
            connection->scheduled.Schedule(frame, now, 0, std::chrono::milliseconds(0));
        Pump(*connection, now);
    }
    m_lastFlood16 = mask;
}

std::optional<Clock::time_point> Simulator::NextDeadline() const {
    std::optional<Clock::time_point> next;
    auto consider = [&next](Clock::time_point when) {
        if (!next || when < *next)
            next = when;
    };
    // The flood deadline counts only while a flood is active. m_nextFlood is otherwise stale.
    if (m_side16.faults.floodRate > 0)
        consider(m_nextFlood);
    for (const auto& connection : m_connections) {
        if (auto due = connection->scheduled.NextDue())
            consider(*due);
    }
    return next;
}

// ppoll installs waitMask for the duration of the wait, so a signal blocked elsewhere can arrive
// only there and set stop.
void Simulator::Run(const volatile std::sig_atomic_t& stop, const sigset_t& waitMask) {
    std::vector<pollfd> polls;
    while (!stop && !m_quit) {
        polls.clear();
        // The three listener slots are always present, so connection i sits at polls[3 + i].
        const Fd* listeners[] = {&m_controlListener, &m_side16.listener, &m_side8.listener};
        const Role listenerRoles[] = {Role::Control, Role::Board16, Role::Board8};
        for (const Fd* listener : listeners)
            polls.push_back(
                {listener->Get(), static_cast<short>(listener->Valid() ? POLLIN : 0), 0});
        // Connections accepted during this pass have no poll entry, so the loops below stop at
        // this snapshot.
        const std::size_t connectionCount = m_connections.size();
        for (const auto& connection : m_connections) {
            short events = POLLIN;
            if (!connection->unsent.empty())
                events |= POLLOUT;
            polls.push_back({connection->fd.Get(), events, 0});
        }

        timespec timeout{};
        timespec* timeoutPointer = nullptr;
        if (auto deadline = NextDeadline()) {
            const auto wait = std::max(Clock::duration::zero(), *deadline - Clock::now());
            // duration_cast truncates. Adding 1 µs ensures ppoll does not wake just before the
            // deadline and spin.
            const auto micros =
                std::chrono::duration_cast<std::chrono::microseconds>(wait).count() + 1;
            timeout.tv_sec = static_cast<time_t>(micros / 1000000);
            timeout.tv_nsec = static_cast<long>(micros % 1000000 * 1000);
            timeoutPointer = &timeout;
        }
        // Invalid listeners have fd -1, which poll skips.
        if (::ppoll(polls.data(), polls.size(), timeoutPointer, &waitMask) < 0) {
            // A signal interrupts ppoll. Looping back re-checks stop before waiting again.
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }

        for (std::size_t i = 0; i < 3; ++i) {
            if (polls[i].revents & POLLIN)
                AcceptAll(listenerRoles[i], *listeners[i]);
        }
        // Once m_quit is set, the remaining connections are not served this pass.
        for (std::size_t i = 0; i < connectionCount && !m_quit; ++i) {
            Connection& connection = *m_connections[i];
            const short revents = polls[3 + i].revents;
            // Flushing first lets queued output leave before a read that may drop the connection.
            if (!connection.closed && (revents & POLLOUT))
                Flush(connection);
            if (!connection.closed && (revents & (POLLIN | POLLERR | POLLHUP)))
                ReadFrom(connection);
        }

        // One timestamp is used for every pump and for the flood tick in this pass.
        const Clock::time_point now = Clock::now();
        for (auto& connection : m_connections) {
            if (!connection->closed)
                Pump(*connection, now);
        }
        FloodTick(now);
        // Closed connections are erased only here, after every use in this pass.
        m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                           [](const auto& c) { return c->closed; }),
                            m_connections.end());
    }
}

} // namespace sim
