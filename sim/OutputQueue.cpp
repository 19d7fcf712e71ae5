/*
 * Keeps each connection's outgoing frames as a FIFO of timed pieces. Schedule cuts a frame into
 * pieces whose due times are gap apart, starting no earlier than the last piece already queued.
 * The final piece carries the whole frame, so the caller can log the frame once. TakeDue pops from
 * the front while pieces are due, and NextDue reports the front piece's time, so time order and
 * queue order are kept the same.
 */
#include "OutputQueue.h"

#include <algorithm>

namespace sim {

void OutputQueue::Schedule(const Bytes& frame, Clock::time_point start, std::size_t pieceSize,
                           std::chrono::milliseconds gap) {
    // An empty frame queues nothing, so no piece would ever carry it as completes.
    if (frame.empty())
        return;
    // If the previous frame's last piece is due at t+30 and this one asks for t+10, it starts at
    // t+30 instead.
    if (!m_pieces.empty())
        start = std::max(start, m_pieces.back().due);
    // An 8-byte frame with pieceSize 3 gives pieces of 3, 3 and 2 bytes, due at start, start+gap
    // and start+2·gap. Only the third carries completes.
    const std::size_t step = pieceSize == 0 ? frame.size() : pieceSize;
    Clock::time_point due = start;
    for (std::size_t offset = 0; offset < frame.size(); offset += step) {
        const std::size_t end = std::min(frame.size(), offset + step);
        Piece piece{due,
                    Bytes(frame.begin() + static_cast<std::ptrdiff_t>(offset),
                          frame.begin() + static_cast<std::ptrdiff_t>(end)),
                    std::nullopt};
        if (end == frame.size())
            piece.completes = frame;
        m_pieces.push_back(std::move(piece));
        due += gap;
    }
}

std::deque<OutputQueue::Piece> OutputQueue::TakeDue(Clock::time_point now) {
    std::deque<Piece> due;
    // Stops at the first piece not yet due, so later pieces never overtake it.
    while (!m_pieces.empty() && m_pieces.front().due <= now) {
        due.push_back(std::move(m_pieces.front()));
        m_pieces.pop_front();
    }
    return due;
}

std::optional<Clock::time_point> OutputQueue::NextDue() const {
    if (m_pieces.empty())
        return std::nullopt;
    return m_pieces.front().due;
}

} // namespace sim
