#pragma once
// The two programs' windows as the tests see them: titles, control ids, the board each talks to,
// and the captions a board state must lead to.

#include "SimBoards.h"
#include "UiDriver.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace e2e {

// What a ProgramSession needs to know of a program's main window.
struct Panel {
    const wchar_t* title;
    Board board;                  // the simulated board the program talks to
    int connect;                  // the Connect button
    const wchar_t* connected;     // its caption once connected
    int firstCaption;             // relay 1
    int lastCaption;              // All; the relays' buttons lie in between, in order
    uidriver::Timeout clickLimit; // how long a click may take to be handled
};

// "Relay-3 On", "Relay-3 Off".
inline std::wstring RelayCaption(int relay, bool on) {
    return L"Relay-" + std::to_wstring(relay) + (on ? L" On" : L" Off");
}

namespace velkor16 {
inline constexpr wchar_t kTitle[] = L"Velkor16";
inline constexpr wchar_t kAboutTitle[] = L"关于 Velkor16";
inline constexpr int kEditIp = 1003;
inline constexpr int kEditPort = 1004;
inline constexpr int kConnect = 1005;
inline constexpr int kRefresh = 1006;
inline constexpr int kRelay1 = 1007; // relay N is 1006 + N
inline constexpr int kRelayAll = 1023;
// A click never waits for the board; once connected, Connect reads Close.
inline constexpr Panel kPanel{
    kTitle, Board::Relay16, kConnect, L"Close", kRelay1, kRelayAll, uidriver::Timeout{3000},
};

inline int RelayId(int relay) {
    return kRelay1 + relay - 1;
}

// The seventeen captions a status with this relay mask sets (bit k is relay k + 1).
inline std::vector<std::wstring> CaptionsFor(uint16_t mask) {
    std::vector<std::wstring> captions;
    for (int relay = 1; relay <= 16; ++relay)
        captions.push_back(RelayCaption(relay, (mask >> (relay - 1)) & 1));
    captions.push_back(mask == 0xFFFF ? L"Relay-All On" : L"Relay-All Off");
    return captions;
}

// The captions of the window's template, shown until the first status: every one On.
inline std::vector<std::wstring> TemplateCaptions() {
    std::vector<std::wstring> captions;
    for (int relay = 1; relay <= 16; ++relay)
        captions.push_back(RelayCaption(relay, true));
    captions.push_back(L"Relay-All On");
    return captions;
}

// Four hex digits, as the simulator's set16 and state16 write a sixteen-relay mask.
inline std::string MaskHex(uint16_t mask) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(mask));
    return text;
}
} // namespace velkor16

namespace velkor8 {
inline constexpr wchar_t kTitle[] = L"Velkor";
inline constexpr int kConnect = 1000;
inline constexpr int kEditIp = 1003;
inline constexpr int kEditPort = 1004;
inline constexpr int kRelay1 = 1005; // relay N is 1004 + N
inline constexpr int kRelayAll = 1013;
// The program gives up on a reply after 5 s; a click may take that long and a little more.
inline constexpr uidriver::Timeout kExchangeLimit{9000};
// Connect keeps its caption.
inline constexpr Panel kPanel{
    kTitle, Board::Relay8, kConnect, L"Connect", kRelay1, kRelayAll, kExchangeLimit,
};

inline int RelayId(int relay) {
    return kRelay1 + relay - 1;
}

// Nine captions: relays 1 to 8 by the mask (bit k is relay k + 1), then All. The All caption
// follows the relays only when all eight agree, so the tests say what it shows.
inline std::vector<std::wstring> CaptionsFor(uint8_t mask, bool allOn) {
    std::vector<std::wstring> captions;
    for (int relay = 1; relay <= 8; ++relay)
        captions.push_back(RelayCaption(relay, (mask >> (relay - 1)) & 1));
    captions.push_back(allOn ? L"Relay-All On" : L"Relay-All Off");
    return captions;
}
} // namespace velkor8

} // namespace e2e
