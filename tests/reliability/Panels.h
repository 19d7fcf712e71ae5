#pragma once
// The two programs' windows as the tests see them: titles, control ids and the captions a board
// state must lead to.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace reliability {

namespace velkor16 {
inline constexpr wchar_t kTitle[] = L"Velkor16";
inline constexpr int kConnect = 1005;
inline constexpr int kRefresh = 1006;
inline constexpr int kRelay1 = 1007; // relay N is 1006 + N
inline constexpr int kRelayAll = 1023;

inline int RelayId(int relay) {
    return kRelay1 + relay - 1;
}

// The seventeen captions a status with this relay mask sets (bit k is relay k + 1).
inline std::vector<std::wstring> CaptionsFor(uint16_t mask) {
    std::vector<std::wstring> captions;
    for (int relay = 1; relay <= 16; ++relay) {
        const bool on = (mask >> (relay - 1)) & 1;
        captions.push_back(L"Relay-" + std::to_wstring(relay) + (on ? L" On" : L" Off"));
    }
    captions.push_back(mask == 0xFFFF ? L"Relay-All On" : L"Relay-All Off");
    return captions;
}
} // namespace velkor16

namespace velkor8 {
inline constexpr wchar_t kTitle[] = L"Velkor";
inline constexpr int kConnect = 1000;
inline constexpr int kRelay1 = 1005; // relay N is 1004 + N
inline constexpr int kRelayAll = 1013;

inline int RelayId(int relay) {
    return kRelay1 + relay - 1;
}

// Nine captions: relays 1 to 8 by the mask (bit k is relay k + 1), then All. The All caption
// follows the relays only when all eight agree, so the tests say what it shows.
inline std::vector<std::wstring> CaptionsFor(uint8_t mask, bool allOn) {
    std::vector<std::wstring> captions;
    for (int relay = 1; relay <= 8; ++relay) {
        const bool on = (mask >> (relay - 1)) & 1;
        captions.push_back(L"Relay-" + std::to_wstring(relay) + (on ? L" On" : L" Off"));
    }
    captions.push_back(allOn ? L"Relay-All On" : L"Relay-All Off");
    return captions;
}
} // namespace velkor8

// Four hex digits, as the simulator's set16 and state16 write a sixteen-relay mask.
inline std::string MaskHex16(uint16_t mask) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(mask));
    return text;
}

} // namespace reliability
