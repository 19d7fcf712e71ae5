#pragma once

#include <array>
#include <cstdint>
#include <optional>

constexpr uint8_t RELAY_CODE_ALL = 0xF8, ALL_ON = 0x88, ALL_OFF = 0x80;

using Frame8 = std::array<uint8_t, 6>;

// Bytes 1 and 2 of one reply of the eight-relay board, passed on uninterpreted.
struct RelayReply {
    uint8_t relayCode;
    uint8_t state;
};

inline bool operator==(const RelayReply& a, const RelayReply& b) {
    return a.relayCode == b.relayCode && a.state == b.state;
}
inline bool operator!=(const RelayReply& a, const RelayReply& b) {
    return !(a == b);
}

Frame8 MakeCommandFrame(uint8_t relayCode, uint8_t value);

// nullopt when count < 3: a reply is never built from bytes that did not arrive.
std::optional<RelayReply> ParseRelayReply(const uint8_t* bytes, int count);

constexpr int MAX_REPLY_SIZE = 8;

// One blocking command/reply exchange. Stream offers int Send(const void*, int, int) and
// int Receive(void*, int, int), returning a byte count, 0 when the peer closed, -1 on failure.
// The send's result is not examined; a receive of 3 to 8 bytes is the reply as it stands. Nothing
// re-aligns to reply boundaries: bytes left in the stream are read by the next exchange.
template <class Stream>
std::optional<RelayReply> ExchangeRelayFrame(Stream& socket, uint8_t relayCode, uint8_t value) {
    const Frame8 frame = MakeCommandFrame(relayCode, value);
    socket.Send(frame.data(), static_cast<int>(frame.size()), 0);

    uint8_t reply[MAX_REPLY_SIZE] = {};
    int received = 0;
    // A receive of one or two bytes has not yet brought the relay code and state: read on.
    while (received < 3) {
        const int got = socket.Receive(reply + received, MAX_REPLY_SIZE - received, 0);
        if (got <= 0)
            return std::nullopt;
        received += got;
    }
    return ParseRelayReply(reply, received);
}
