// A run of eight-relay replies applied to the panel's captions, as the control window applies them.
//
// Input: byte 0 sets the start captions (bit k on: relay k+1 shows its On caption, else Off);
// byte 1 replaces relay k+1's caption with an odd text where bit k is set (a button may show any
// text). Then replies, each a length byte (taken modulo 9, so 0..8 bytes) and that many bytes.
#include "FuzzSupport.h"

#include "core8/PanelRules8.h"
#include "core8/RelayExchange.h"

#include <iterator>
#include <string>

namespace {

const wchar_t* const kOddTexts[] = {L"relay-1 off", L"Relay-1 Off ",  L"",
                                    L"Relay-9 Off", L"Relay-All Off", L"Relay-1 On\n",
                                    L"Relay-01 Off"};

struct CaptionTexts {
    std::wstring on[9], off[9];
    CaptionTexts() {
        for (int relay = 1; relay <= 8; ++relay) {
            on[relay] = L"Relay-" + std::to_wstring(relay) + L" On";
            off[relay] = L"Relay-" + std::to_wstring(relay) + L" Off";
        }
    }
};

const std::wstring& Caption(int relay, bool on) {
    static const CaptionTexts texts;
    return on ? texts.on[relay] : texts.off[relay];
}

bool IsValidText(int button, const std::wstring& text) {
    if (button == ALL_BUTTON)
        return text == L"Relay-All On" || text == L"Relay-All Off";
    return text == Caption(button, true) || text == Caption(button, false);
}

ButtonCaptions StartCaptions(uint8_t onMask, uint8_t oddMask) {
    ButtonCaptions captions;
    for (int k = 0; k < 8; ++k) {
        const bool odd = (oddMask >> k) & 1;
        captions.relay[k] =
            odd ? kOddTexts[k % std::size(kOddTexts)] : Caption(k + 1, (onMask >> k) & 1);
    }
    captions.all = L"Relay-All Off";
    return captions;
}

// Which relay captions a reply may set: the named relay, all eight for the all-relays code.
bool ReplyNames(const RelayReply& reply, int relay) {
    return reply.relayCode == relay || reply.relayCode == RELAY_CODE_ALL;
}

// Applies the reply and checks what it did against the panel's rules; returns the new captions.
ButtonCaptions CheckedApply(const ButtonCaptions& before, const RelayReply& reply) {
    ButtonCaptions after = before;
    const auto settings = ApplyReply(after, reply);

    ButtonCaptions replayed = before;
    for (const CaptionSetting& setting : settings) {
        FUZZ_CHECK(setting.button >= 1 && setting.button <= ALL_BUTTON);
        FUZZ_CHECK(IsValidText(setting.button, setting.text));
        FUZZ_CHECK(setting.button == ALL_BUTTON || ReplyNames(reply, setting.button));
        (setting.button == ALL_BUTTON ? replayed.all : replayed.relay[setting.button - 1]) =
            setting.text;
    }
    // The settings handed to the window are exactly the changes made to the captions.
    FUZZ_CHECK(replayed.relay == after.relay && replayed.all == after.all);

    for (int relay = 1; relay <= 8; ++relay) {
        const std::wstring& caption = after.relay[relay - 1];
        if (!ReplyNames(reply, relay)) {
            FUZZ_CHECK(caption == before.relay[relay - 1]);
            continue;
        }
        const bool on =
            reply.relayCode == RELAY_CODE_ALL ? reply.state == ALL_ON : reply.state != 0;
        FUZZ_CHECK(caption == Caption(relay, on));
    }

    // The All caption follows the relays only when all eight agree.
    int tally = 0;
    for (int relay = 1; relay <= 8; ++relay)
        tally += after.relay[relay - 1] == Caption(relay, false) ? -1 : 1;
    if (tally == 8)
        FUZZ_CHECK(after.all == L"Relay-All On");
    else if (tally == -8)
        FUZZ_CHECK(after.all == L"Relay-All Off");
    else
        FUZZ_CHECK(after.all == before.all);

    // A click asks for the opposite of what its caption shows.
    for (int relay = 1; relay <= 8; ++relay) {
        const bool showsOff = after.relay[relay - 1] == Caption(relay, false);
        FUZZ_CHECK(ValueForRelayClick(relay, after.relay[relay - 1]) == (showsOff ? 1 : 0));
    }
    FUZZ_CHECK(ValueForAllClick(after.all) == (after.all == L"Relay-All Off" ? ALL_ON : ALL_OFF));
    return after;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader input(data, size);
    const uint8_t onMask = input.Byte();
    const uint8_t oddMask = input.Byte();
    ButtonCaptions captions = StartCaptions(onMask, oddMask);

    while (!input.Empty()) {
        const uint8_t* bytes = nullptr;
        const size_t count = input.Take(input.Byte() % (MAX_REPLY_SIZE + 1), &bytes);
        const auto received = ExactCopy(bytes, count);

        const auto reply = ParseRelayReply(received.get(), static_cast<int>(count));
        FUZZ_CHECK(reply.has_value() == (count >= 3));
        if (!reply)
            continue; // no reply, no change
        FUZZ_CHECK(reply->relayCode == bytes[1] && reply->state == bytes[2]);

        captions = CheckedApply(captions, *reply);
        if (oddMask == 0) {
            for (int relay = 1; relay <= 8; ++relay)
                FUZZ_CHECK(IsValidText(relay, captions.relay[relay - 1]));
            FUZZ_CHECK(IsValidText(ALL_BUTTON, captions.all));
        }
    }
    return 0;
}
