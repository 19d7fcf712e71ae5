/*
 * Builds the six-byte command frame for the eight-relay board and reads the relay code and state
 * from bytes 1 and 2 of a reply.
 */
#include "core8/RelayExchange.h"

Frame8 MakeCommandFrame(uint8_t relayCode, uint8_t value) {
    return {0xFD, 0x02, 0x20, relayCode, value, 0x5D};
}

std::optional<RelayReply> ParseRelayReply(const uint8_t* bytes, int count) {
    if (count < 3)
        return std::nullopt;
    return RelayReply{bytes[1], bytes[2]};
}
