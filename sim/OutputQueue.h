#pragma once

#include "Bytes.h"

#include <chrono>
#include <deque>
#include <optional>

namespace sim {

using Clock = std::chrono::steady_clock;

// The frames a connection still has to send, cut into timed pieces. Pieces leave in the order
// they were scheduled, so a delayed or split reply is never interleaved with a later one.
class OutputQueue {
public:
    struct Piece {
        Clock::time_point due;
        Bytes bytes;
        std::optional<Bytes> completes; // the whole frame, on its last piece
    };

    // Queues a frame to start at `start` (not before the previous frame's last piece), in pieces
    // of `pieceSize` bytes (0: one piece) that are `gap` apart.
    void Schedule(const Bytes& frame, Clock::time_point start, std::size_t pieceSize,
                  std::chrono::milliseconds gap);

    // Removes and returns the pieces due at `now`, in order.
    std::deque<Piece> TakeDue(Clock::time_point now);

    std::optional<Clock::time_point> NextDue() const;
    void Clear() { m_pieces.clear(); }

private:
    std::deque<Piece> m_pieces;
};

} // namespace sim
