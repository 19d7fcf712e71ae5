#pragma once

#include "Bytes.h"

#include <cstddef>
#include <optional>

namespace sim {

// Cuts a byte stream into fixed-size frames, whatever pieces the reads deliver.
class FrameBuffer {
public:
    explicit FrameBuffer(std::size_t frameSize) : m_frameSize(frameSize) {}

    void Append(const std::uint8_t* data, std::size_t size) {
        m_pending.insert(m_pending.end(), data, data + size);
    }

    // The next complete frame, or nothing while fewer than a frame's bytes are buffered.
    std::optional<Bytes> Next();

    // Bytes of an incomplete frame still waiting for the rest.
    const Bytes& Pending() const { return m_pending; }

private:
    std::size_t m_frameSize;
    Bytes m_pending;
};

} // namespace sim
