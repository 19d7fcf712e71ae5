/*
 * Keeps the eight-relay panel's state in its button captions. The click rules read a caption to
 * choose the value to send. ApplyReply writes a board reply back into the captions and returns
 * each change in order, so the controls can be updated from the list. After every reply the All
 * caption is derived again from the eight relay captions, when they agree.
 */
#include "core8/PanelRules8.h"

#include <utility>

namespace {

const wchar_t ALL_ON_CAPTION[] = L"Relay-All On";
const wchar_t ALL_OFF_CAPTION[] = L"Relay-All Off";
constexpr int RELAY_COUNT = 8;

std::wstring RelayCaption(int relay, bool on) {
    return L"Relay-" + std::to_wstring(relay) + (on ? L" On" : L" Off");
}

} // namespace

uint8_t ValueForRelayClick(int n, const std::wstring& caption) {
    // Only the exact Off caption gives 1 (switch on); any other text gives 0.
    return caption == RelayCaption(n, false) ? 1 : 0;
}

uint8_t ValueForAllClick(const std::wstring& caption) {
    return caption == ALL_OFF_CAPTION ? ALL_ON : ALL_OFF;
}

std::vector<CaptionSetting> ApplyReply(ButtonCaptions& captions, const RelayReply& reply) {
    std::vector<CaptionSetting> settings;
    auto set = [&](int button, std::wstring text) {
        if (button == ALL_BUTTON)
            captions.all = text;
        else
            captions.relay[button - 1] = text;
        settings.push_back({button, std::move(text)});
    };

    if (reply.relayCode >= 1 && reply.relayCode <= RELAY_COUNT) {
        set(reply.relayCode, RelayCaption(reply.relayCode, reply.state != 0));
    } else if (reply.relayCode == RELAY_CODE_ALL) {
        // Any state other than ALL_ON counts as off, for the All caption and for all eight relay
        // captions.
        const bool on = reply.state == ALL_ON;
        set(ALL_BUTTON, on ? ALL_ON_CAPTION : ALL_OFF_CAPTION);
        for (int relay = 1; relay <= RELAY_COUNT; ++relay)
            set(relay, RelayCaption(relay, on));
    }

    // The tally runs after every reply. An All-code reply therefore produces its All setting
    // twice, and a reply with an unrecognised code can still set All.
    if (auto all = TallyAllCaption(captions.relay))
        set(ALL_BUTTON, std::move(*all));
    return settings;
}

std::optional<std::wstring> TallyAllCaption(const std::array<std::wstring, 8>& relay) {
    int count = 0;
    for (int n = 1; n <= RELAY_COUNT; ++n)
        count += relay[n - 1] == RelayCaption(n, false) ? -1 : 1;
    if (count == RELAY_COUNT)
        return std::wstring(ALL_ON_CAPTION);
    if (count == -RELAY_COUNT)
        return std::wstring(ALL_OFF_CAPTION);
    return std::nullopt;
}
