/*
 * Turns clicks on the sixteen-relay panel into frames to send, and turns decoded status frames
 * into the seventeen button captions. Each click rule checks the connection first. It then reads
 * the button's current caption to decide which state to request, so the captions are the panel's
 * only record of relay state. CaptionsForStatus rewrites all of them from the board's report.
 */
#include "core16/PanelRules.h"

namespace {

const wchar_t ALL_ON_CAPTION[] = L"Relay-All On";
const wchar_t ALL_OFF_CAPTION[] = L"Relay-All Off";
constexpr int RELAY_COUNT = 16;

ClickOutcome Send(const Frame16& frame) {
    return {ClickOutcome::SendFrame, frame};
}

} // namespace

ClickOutcome RelayButtonRule(int relay, const std::wstring& caption, bool connected) {
    if (!connected)
        return {ClickOutcome::ShowSendFail, {}};
    // The caption is compared with the exact On text from RelayCaption. For example, relay 3
    // showing "Relay-3 On" sends an off frame, and any other text sends an on frame.
    const bool showsOn = caption == RelayCaption(relay, true);
    return Send(MakeRelayFrame(relay, !showsOn));
}

ClickOutcome AllButtonRule(const std::wstring& caption, bool connected) {
    if (!connected)
        return {ClickOutcome::DoNothing, {}};
    // Any caption other than the exact All On text requests all on.
    return Send(MakeAllFrame(caption != ALL_ON_CAPTION));
}

ClickOutcome RefreshButtonRule(bool connected) {
    if (!connected)
        return {ClickOutcome::DoNothing, {}};
    return Send(MakeQueryFrame());
}

std::wstring RelayCaption(int relay, bool on) {
    return L"Relay-" + std::to_wstring(relay) + (on ? L" On" : L" Off");
}

std::optional<PanelCaptions> CaptionsForStatus(const RelayStatus& status) {
    if (status.count != RELAY_COUNT)
        return std::nullopt;
    PanelCaptions captions;
    int tally = 0;
    for (int relay = 1; relay <= RELAY_COUNT; ++relay) {
        const bool on = status.states[relay - 1] != 0;
        captions[relay - 1] = RelayCaption(relay, on);
        // The tally reaches 16 only when every relay is on. With 15 on and 1 off it is 14, so All
        // reads Off whenever any relay is off.
        tally += on ? 1 : -1;
    }
    captions[RELAY_COUNT] = tally == RELAY_COUNT ? ALL_ON_CAPTION : ALL_OFF_CAPTION;
    return captions;
}
