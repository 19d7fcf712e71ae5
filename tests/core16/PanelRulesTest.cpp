/*
 * Checks the panel rules: what a click on a relay, All or Refresh button yields given its caption
 * and whether the board is connected. It also checks the relay captions, and the seventeen
 * captions a status reply gives or the absence of any. Expected frames are spelled out byte by
 * byte, and the same bytes appear in the RelayFrames wire table, so both tests pin one format.
 */
#include "core16/PanelRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// These frames match the query and all on/off rows of the RelayFrames table.
const Frame16 QUERY = {0x58, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x69};
const Frame16 ALL_ON_FRAME = {0x58, 0x01, 0x13, 0x00, 0x00, 0xFF, 0xFF, 0x6A};
const Frame16 ALL_OFF_FRAME = {0x58, 0x01, 0x13, 0x00, 0x00, 0x00, 0x00, 0x6C};

// Wraps a frame as the outcome of sending it; the failure and do-nothing outcomes carry an empty
// frame.
ClickOutcome Send(const Frame16& frame) {
    return {ClickOutcome::SendFrame, frame};
}
const ClickOutcome SEND_FAIL{ClickOutcome::ShowSendFail, {}};
const ClickOutcome NOTHING{ClickOutcome::DoNothing, {}};

TEST(PanelRules, RelayButtonSendsTheOppositeOfItsCaptionOrReportsSendFail) {
    // The caption comparison is exact. Only "Relay-<n> On" for the button's own relay counts as
    // on, so lowercase "on", an empty caption or another relay's caption get the same frame as
    // "Off". When disconnected the caption does not matter and the outcome is the send failure.
    const struct {
        int relay;
        std::wstring caption;
        bool connected;
        ClickOutcome expected;
    } cases[] = {
        {1, L"Relay-1 On", true, Send({0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x01, 0x6B})},
        {1, L"Relay-1 Off", true, Send({0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x01, 0x6C})},
        {1, L"Relay-1 on", true, Send({0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x01, 0x6C})},
        {1, L"", true, Send({0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x01, 0x6C})},
        // Compared with its own relay's caption, not another's.
        {3, L"Relay-1 On", true, Send({0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x03, 0x6E})},
        {5, L"Relay-5 On", true, Send({0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x05, 0x6F})},
        {16, L"Relay-16 On", true, Send({0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x10, 0x7A})},
        {16, L"Relay-16 Off", true, Send({0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x10, 0x7B})},
        {1, L"Relay-1 On", false, SEND_FAIL},
        {1, L"Relay-1 Off", false, SEND_FAIL},
        {16, L"anything", false, SEND_FAIL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "relay " << c.relay << ", connected " << c.connected);
        EXPECT_EQ(RelayButtonRule(c.relay, c.caption, c.connected), c.expected);
    }
}

TEST(PanelRules, AllAndRefreshSendOnlyWhenConnectedAndNeverReportAFailure) {
    EXPECT_EQ(AllButtonRule(L"Relay-All On", true), Send(ALL_OFF_FRAME));
    EXPECT_EQ(AllButtonRule(L"Relay-All Off", true), Send(ALL_ON_FRAME));
    // As with relays, "Relay-All ON" is not the On caption, so it sends all on.
    EXPECT_EQ(AllButtonRule(L"Relay-All ON", true), Send(ALL_ON_FRAME));
    // Disconnected, All and Refresh do nothing rather than report a failure.
    EXPECT_EQ(AllButtonRule(L"Relay-All On", false), NOTHING);
    EXPECT_EQ(AllButtonRule(L"Relay-All Off", false), NOTHING);

    EXPECT_EQ(RefreshButtonRule(true), Send(QUERY));
    EXPECT_EQ(RefreshButtonRule(false), NOTHING);
}

TEST(PanelRules, RelayCaptionHasNoLeadingZero) {
    EXPECT_EQ(RelayCaption(1, true), L"Relay-1 On");
    EXPECT_EQ(RelayCaption(3, false), L"Relay-3 Off");
    EXPECT_EQ(RelayCaption(10, true), L"Relay-10 On");
    EXPECT_EQ(RelayCaption(12, false), L"Relay-12 Off");
    EXPECT_EQ(RelayCaption(16, true), L"Relay-16 On");
}

// A sixteen-relay status reply for target 1, with the given states copied in relay order.
RelayStatus StatusFrame(std::initializer_list<int32_t> states) {
    RelayStatus status;
    status.count = 16;
    status.target = 1;
    std::copy(states.begin(), states.end(), status.states);
    return status;
}

// Expected captions from a pattern such as "1111111101111111", one digit per relay.
PanelCaptions Expected(const std::string& onPattern, const std::wstring& all) {
    // onPattern must hold at least 16 characters, since at() throws otherwise; index 16 holds the
    // All caption.
    PanelCaptions captions;
    for (size_t i = 0; i < 16; ++i)
        captions[i] =
            L"Relay-" + std::to_wstring(i + 1) + (onPattern.at(i) == '1' ? L" On" : L" Off");
    captions[16] = all;
    return captions;
}

TEST(PanelRules, StatusFrameGivesAllSeventeenCaptions) {
    const PanelCaptions relay9Off = {
        L"Relay-1 On",  L"Relay-2 On",   L"Relay-3 On",  L"Relay-4 On",  L"Relay-5 On",
        L"Relay-6 On",  L"Relay-7 On",   L"Relay-8 On",  L"Relay-9 Off", L"Relay-10 On",
        L"Relay-11 On", L"Relay-12 On",  L"Relay-13 On", L"Relay-14 On", L"Relay-15 On",
        L"Relay-16 On", L"Relay-All Off"};
    // The states keep each relay's bit value within its byte, so 1 to 128 all count as on, and
    // relay 9's zero alone turns the All caption to Off.
    EXPECT_EQ(
        CaptionsForStatus(StatusFrame({1, 2, 4, 8, 16, 32, 64, 128, 0, 2, 4, 8, 16, 32, 64, 128})),
        relay9Off);

    // Any nonzero state means on, including -1 and 255. All reads On only when all sixteen are on,
    // so one relay off at either end makes it Off.
    const struct {
        const char* what;
        RelayStatus status;
        PanelCaptions expected;
    } cases[] = {
        {"all on, bit values",
         StatusFrame({1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128}),
         Expected("1111111111111111", L"Relay-All On")},
        {"all on, any nonzero", StatusFrame({-1, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 255}),
         Expected("1111111111111111", L"Relay-All On")},
        {"all off", StatusFrame({}), Expected("0000000000000000", L"Relay-All Off")},
        {"relays 1 and 16", StatusFrame({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128}),
         Expected("1000000000000001", L"Relay-All Off")},
        {"relay 16 off", StatusFrame({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}),
         Expected("1111111111111110", L"Relay-All Off")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CaptionsForStatus(c.status), c.expected);
    }
}

TEST(PanelRules, SingleRelayReportChangesNoCaption) {
    // An eight-relay report changes no caption whatever its target, and neither does a default
    // RelayStatus.
    RelayStatus report;
    report.count = 8;
    report.target = 0;
    std::fill(std::begin(report.states), std::end(report.states), 1);
    EXPECT_EQ(CaptionsForStatus(report), std::nullopt);

    report.target = 5;
    EXPECT_EQ(CaptionsForStatus(report), std::nullopt);
    EXPECT_EQ(CaptionsForStatus(RelayStatus{}), std::nullopt);
}

} // namespace
