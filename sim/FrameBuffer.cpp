/*
 * Removes whole frames from the front of the buffered bytes. A partial frame stays behind until
 * later Appends complete it.
 */
#include "FrameBuffer.h"

namespace sim {

std::optional<Bytes> FrameBuffer::Next() {
    if (m_pending.size() < m_frameSize)
        return std::nullopt;
    Bytes frame(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_frameSize));
    m_pending.erase(m_pending.begin(),
                    m_pending.begin() + static_cast<std::ptrdiff_t>(m_frameSize));
    return frame;
}

} // namespace sim
