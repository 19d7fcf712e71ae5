/*
 * Turns each complete frame from a board connection into the simulated board's reaction.
 * HandleFrame first counts the frame against the side's close or reset limit and may drop the
 * connection; otherwise it dispatches by role to the 16- or 8-relay handler. That handler copies
 * the bytes into the board's fixed frame type, lets the board model judge it, logs the result and,
 * unless a fault suppresses it, hands a reply to Answer. Answer queues the reply under the side's
 * delay and split settings, then pumps the connection with the same timestamp it scheduled from.
 */
#include "Simulator.h"

#include <algorithm>

namespace sim {

void Simulator::HandleFrame(Connection& connection, const Bytes& frame) {
    const BoardId board = BoardOf(connection.role);
    const Faults& faults = Side(board).faults;
    ++connection.framesCounted;
    // closeAfter wins over resetAfter when both are set. The count includes this frame, so
    // closeAfter 3 lets two frames through and only logs the third before dropping.
    const std::optional<int> limit = faults.closeAfter ? faults.closeAfter : faults.resetAfter;
    if (limit && connection.framesCounted >= *limit) {
        m_log.Record(board, connection.number, "rx " + ToHex(frame), "(not acted on: closing)");
        // The drop is a reset whenever resetAfter has a value, even when closeAfter supplied the
        // limit.
        Drop(connection, faults.resetAfter.has_value());
        return;
    }
    if (connection.role == Role::Board16)
        HandleFrame16(connection, frame);
    else
        HandleFrame8(connection, frame);
}

void Simulator::HandleFrame16(Connection& connection, const Bytes& frame) {
    Board16::Frame command;
    std::copy(frame.begin(), frame.end(), command.begin());
    const Board16::Outcome outcome = m_board16.Handle(command);
    // A rejected frame is logged with the board's reason and gets no reply, whatever the faults
    // are.
    if (!outcome.accepted) {
        m_log.Record(BoardId::Board16, connection.number, "rx-rejected " + ToHex(frame),
                     outcome.rejectReason);
        return;
    }
    m_log.Record(BoardId::Board16, connection.number, "rx " + ToHex(frame));
    const Faults& faults = m_side16.faults;
    // Silent still lets the board act on the frame and log it; only the reply is withheld.
    if (faults.silent)
        return;
    // A garbage reply still goes through Answer, so it keeps the side's delay and split settings.
    const Board16::Frame reply = faults.garbage ? Board16::GarbageFrame() : outcome.reply;
    Answer(connection, Bytes(reply.begin(), reply.end()), faults);
}

void Simulator::HandleFrame8(Connection& connection, const Bytes& frame) {
    Board8::Frame command;
    std::copy(frame.begin(), frame.end(), command.begin());
    const Board8::Outcome outcome = m_board8.Handle(command);
    if (!outcome.accepted) {
        m_log.Record(BoardId::Board8, connection.number, "rx-rejected " + ToHex(frame),
                     outcome.rejectReason);
        return;
    }
    m_log.Record(BoardId::Board8, connection.number, "rx " + ToHex(frame));
    const Faults& faults = m_side8.faults;
    // A reply set from the control port is what the test asked for; it beats silent and garbage.
    if (m_nextReply8) {
        // Moved out and cleared, so it answers exactly one accepted frame; rejected frames never
        // consume it.
        Bytes reply = std::move(*m_nextReply8);
        m_nextReply8.reset();
        Answer(connection, reply, faults);
        return;
    }
    if (faults.silent)
        return;
    const Board8::Reply reply = faults.garbage ? Board8::GarbageReply() : outcome.reply;
    Answer(connection, Bytes(reply.begin(), reply.end()), faults);
}

void Simulator::Answer(Connection& connection, const Bytes& reply, const Faults& faults) {
    const Clock::time_point now = Clock::now();
    // The delay counts from now. The same now is passed to Pump, so scheduling and the first send
    // decision agree on the time.
    connection.scheduled.Schedule(reply, now + std::chrono::milliseconds(faults.delayMs),
                                  static_cast<std::size_t>(faults.splitBytes),
                                  std::chrono::milliseconds(faults.splitGapMs));
    Pump(connection, now);
}

} // namespace sim
