#pragma once

#include "core8/RelayExchange.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The nine button captions of the eight-relay panel: they are the panel's only state.
struct ButtonCaptions {
    std::array<std::wstring, 8> relay;
    std::wstring all;
};

constexpr int ALL_BUTTON = 9; // button numbers 1..8 are the relays

struct CaptionSetting {
    int button;
    std::wstring text;
};

inline bool operator==(const CaptionSetting& a, const CaptionSetting& b) {
    return a.button == b.button && a.text == b.text;
}
inline bool operator!=(const CaptionSetting& a, const CaptionSetting& b) {
    return !(a == b);
}

// A click asks for the opposite of the caption; any text but the exact Off caption counts as on.
uint8_t ValueForRelayClick(int n, const std::wstring& caption);
uint8_t ValueForAllClick(const std::wstring& caption);

// Applies a reply to the captions and returns the settings made, in order, the tally's included.
std::vector<CaptionSetting> ApplyReply(ButtonCaptions& captions, const RelayReply& reply);

// The All caption when all eight relay captions agree, otherwise nothing.
std::optional<std::wstring> TallyAllCaption(const std::array<std::wstring, 8>& relay);
