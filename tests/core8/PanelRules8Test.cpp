/*
 * Checks the eight-relay panel rules with table-driven cases: the value a click on a relay or on
 * All asks for given its caption, when the All caption follows the relays, and which caption
 * settings ApplyReply returns for a reply. After each ApplyReply the test replays the returned
 * settings onto a copy, to show they describe every change made. Only the exact off caption counts
 * as off, so near misses in case, spacing or relay number recur throughout.
 */
#include "core8/PanelRules8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Found by argument-dependent lookup, so it lives beside CaptionSetting.
void PrintTo(const CaptionSetting& s, std::ostream* os) {
    *os << "{button " << s.button << ", \"" << testing::PrintToString(s.text) << "\"}";
}

namespace {

// Indexed by relay minus one, so ALL_OFF_RELAYS[0] is relay 1's caption.
const std::array<std::wstring, 8> ALL_OFF_RELAYS = {L"Relay-1 Off", L"Relay-2 Off", L"Relay-3 Off",
                                                    L"Relay-4 Off", L"Relay-5 Off", L"Relay-6 Off",
                                                    L"Relay-7 Off", L"Relay-8 Off"};
const std::array<std::wstring, 8> ALL_ON_RELAYS = {L"Relay-1 On", L"Relay-2 On", L"Relay-3 On",
                                                   L"Relay-4 On", L"Relay-5 On", L"Relay-6 On",
                                                   L"Relay-7 On", L"Relay-8 On"};

// The window's template: every button shows its off caption.
ButtonCaptions StartCaptions() {
    return {ALL_OFF_RELAYS, L"Relay-All Off"};
}

ButtonCaptions Relay1OnOthersOff() {
    ButtonCaptions captions = StartCaptions();
    captions.relay[0] = L"Relay-1 On";
    return captions;
}

TEST(PanelRules8, AClickAsksForTheOppositeOfTheExactOffCaption) {
    const struct {
        int relay;
        std::wstring caption;
        uint8_t expected;
    } relayCases[] = {
        {4, L"Relay-4 Off", 1},
        {4, L"Relay-4 On", 0},
        {4, L"relay-4 off", 0},
        {4, L"Relay-4 Off ", 0},
        {4, L"", 0},
        {4, L"Relay-3 Off", 0},
        {1, L"Relay-1 Off", 1},
        {8, L"Relay-8 Off", 1},
        {8, L"Relay-8 On", 0},
    };
    // Only an exact match with the clicked relay's own off caption yields 1, asking to switch it
    // on. Any other text yields 0, including a lowercase or space-padded caption, an empty one, or
    // relay 3's caption on relay 4.
    for (const auto& c : relayCases)
        EXPECT_EQ(ValueForRelayClick(c.relay, c.caption), c.expected)
            << "relay " << c.relay << ", caption " << testing::PrintToString(c.caption);

    // All gives 0x88 only after its exact off caption and 0x80 for anything else; these are the
    // ALL_ON and ALL_OFF values that the command frames carry.
    EXPECT_EQ(ValueForAllClick(L"Relay-All Off"), 0x88);
    EXPECT_EQ(ValueForAllClick(L"Relay-All On"), 0x80);
    EXPECT_EQ(ValueForAllClick(L"Relay-All off"), 0x80);
    EXPECT_EQ(ValueForAllClick(L""), 0x80);
}

TEST(PanelRules8, TallySetsTheAllCaptionOnlyWhenAllEightAgree) {
    EXPECT_EQ(TallyAllCaption(ALL_ON_RELAYS), L"Relay-All On");
    EXPECT_EQ(TallyAllCaption(ALL_OFF_RELAYS), L"Relay-All Off");

    auto mixed = ALL_OFF_RELAYS;
    mixed[0] = L"Relay-1 On";
    EXPECT_EQ(TallyAllCaption(mixed), std::nullopt);
    mixed = ALL_ON_RELAYS;
    mixed[7] = L"Relay-8 Off";
    EXPECT_EQ(TallyAllCaption(mixed), std::nullopt);

    // Only the exact off caption counts as off: any other text counts as on.
    auto odd = ALL_ON_RELAYS;
    // Empty and lowercase texts are not the exact off caption, so they tally as on and all eight
    // still agree.
    odd[2] = L"";
    odd[5] = L"Relay-6 off";
    EXPECT_EQ(TallyAllCaption(odd), L"Relay-All On");
    // Each relay is compared with its own off caption.
    auto shifted = ALL_OFF_RELAYS;
    // Relay 1 showing relay 2's off caption is not off for relay 1, so the set is mixed.
    shifted[0] = L"Relay-2 Off";
    EXPECT_EQ(TallyAllCaption(shifted), std::nullopt);
}

TEST(PanelRules8, ApplyReplySetsCaptionsInOrderAndEndsWithTheTally) {
    // Per the cases, a code of 1 to 8 sets that relay's caption, with any nonzero state meaning
    // on. Code 0xF8 sets All and then all eight relays to on for state 0x88 and to off otherwise,
    // and any other code sets nothing of its own. A final button 9 setting follows whenever all
    // eight agree, even if All already shows that text.
    const struct {
        const char* what;
        ButtonCaptions before;
        RelayReply reply;
        std::vector<CaptionSetting> settings;
    } cases[] = {
        {"relay on from start", StartCaptions(), {1, 1}, {{1, L"Relay-1 On"}}},
        {"any nonzero state is on", StartCaptions(), {5, 0xFF}, {{5, L"Relay-5 On"}}},
        {"relay off, all off again",
         StartCaptions(),
         {5, 0x00},
         {{5, L"Relay-5 Off"}, {9, L"Relay-All Off"}}},
        {"all on",
         StartCaptions(),
         {0xF8, 0x88},
         {{9, L"Relay-All On"},
          {1, L"Relay-1 On"},
          {2, L"Relay-2 On"},
          {3, L"Relay-3 On"},
          {4, L"Relay-4 On"},
          {5, L"Relay-5 On"},
          {6, L"Relay-6 On"},
          {7, L"Relay-7 On"},
          {8, L"Relay-8 On"},
          {9, L"Relay-All On"}}},
        {"all, state other than 0x88",
         {ALL_ON_RELAYS, L"Relay-All On"},
         {0xF8, 0x01},
         {{9, L"Relay-All Off"},
          {1, L"Relay-1 Off"},
          {2, L"Relay-2 Off"},
          {3, L"Relay-3 Off"},
          {4, L"Relay-4 Off"},
          {5, L"Relay-5 Off"},
          {6, L"Relay-6 Off"},
          {7, L"Relay-7 Off"},
          {8, L"Relay-8 Off"},
          {9, L"Relay-All Off"}}},
        {"unknown code, mixed relays", Relay1OnOthersOff(), {0, 1}, {}},
        {"unknown code, all agree",
         {ALL_ON_RELAYS, L"Relay-All Off"},
         {9, 0},
         {{9, L"Relay-All On"}}},
        {"code 0xFF, all off", StartCaptions(), {0xFF, 0x88}, {{9, L"Relay-All Off"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonCaptions captions = c.before;
        EXPECT_EQ(ApplyReply(captions, c.reply), c.settings);

        // The captions end as the settings leave them; every other caption is untouched.
        ButtonCaptions expected = c.before;
        for (const auto& s : c.settings)
            (s.button == ALL_BUTTON ? expected.all : expected.relay[s.button - 1]) = s.text;
        EXPECT_EQ(captions.relay, expected.relay);
        EXPECT_EQ(captions.all, expected.all);
    }
}

TEST(PanelRules8, AllCaptionFollowsTheRelaysOnlyWhenTheyAgree) {
    ButtonCaptions captions = StartCaptions();
    // Relays 1 to 7 on leave the set mixed, so All keeps its start text until relay 8 makes all
    // eight agree.
    for (uint8_t relay = 1; relay <= 7; ++relay) {
        ApplyReply(captions, {relay, 1});
        EXPECT_EQ(captions.all, L"Relay-All Off") << "after relay " << int(relay);
    }
    ApplyReply(captions, {8, 1});
    EXPECT_EQ(captions.all, L"Relay-All On");

    // Mixed again: All keeps what it showed, so the next All click switches everything off.
    EXPECT_EQ(ApplyReply(captions, {3, 0}), (std::vector<CaptionSetting>{{3, L"Relay-3 Off"}}));
    EXPECT_EQ(captions.all, L"Relay-All On");
    // ALL_OFF is what the All On caption asks for, 0x80.
    EXPECT_EQ(ValueForAllClick(captions.all), ALL_OFF);

    // A reply names its own relay, whichever button was clicked.
    EXPECT_EQ(ApplyReply(captions, {6, 0}), (std::vector<CaptionSetting>{{6, L"Relay-6 Off"}}));
    // Relay 2, switched on in the loop, is untouched by the reply for relay 6.
    EXPECT_EQ(captions.relay[1], L"Relay-2 On");
}

} // namespace
