#pragma once

#include "core16/RelayFrames.h"

#include <array>
#include <optional>
#include <string>

// What a click of the sixteen-relay panel leads to; frame is meaningful only for SendFrame.
struct ClickOutcome {
    enum Kind { SendFrame, ShowSendFail, DoNothing } kind = DoNothing;
    Frame16 frame{};
};

inline bool operator==(const ClickOutcome& a, const ClickOutcome& b) {
    return a.kind == b.kind && a.frame == b.frame;
}
inline bool operator!=(const ClickOutcome& a, const ClickOutcome& b) {
    return !(a == b);
}

using PanelCaptions = std::array<std::wstring, 17>; // relay 1..16, then All

// A click asks for the opposite of what the caption shows; only the exact On caption counts as on.
ClickOutcome RelayButtonRule(int relay, const std::wstring& caption, bool connected);
ClickOutcome AllButtonRule(const std::wstring& caption, bool connected);
ClickOutcome RefreshButtonRule(bool connected);

std::wstring RelayCaption(int relay, bool on);

// All seventeen captions for a status frame; nothing for a single-relay report (count != 16).
std::optional<PanelCaptions> CaptionsForStatus(const RelayStatus& status);
