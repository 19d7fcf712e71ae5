// Velkor16's compiled resources, compared with tables of the values the program must carry.
#include "ResourceBytes.h"
#include "SharedChecks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Style words for the main template's controls, built from flags so each table row stays short.
constexpr DWORD kStaticText = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
constexpr DWORD kReadOnlyEdit =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_READONLY | ES_AUTOHSCROLL;
constexpr DWORD kPushButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

NameOrOrdinal Text(const wchar_t* text) {
    return NameOrOrdinal::Text(text);
}

// Rows are compared in this order with both the template items and the created child windows. The
// first row's ordinal title names an icon resource, which ExpectDialogCreates checks through
// STM_GETICON instead of through window text.
const std::vector<ExpectedControl> kAboutControls{
    {-1, kStaticClass, 0x50000003, 14, 14, 21, 20, NameOrOrdinal::Ordinal(128)},
    {-1, kStaticClass, 0x50020080, 42, 14, 114, 8, Text(L"Velkor16\uFF0C1.0 版")},
    {-1, kStaticClass, 0x50020000, 42, 26, 114, 8, Text(L"版权所有 (C) 2026")},
    {IDOK, kButtonClass, 0x50030001, 113, 41, 50, 14, Text(L"确定")},
};

// WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS
constexpr DWORD kAboutStyle = 0x80C800C8;
// The frame is x, y, cx, cy in dialog units, and the extended style is 0.
const ExpectedDialog kAboutDialog{kAboutStyle,      0,          {0, 0, 170, 62},
                                  L"关于 Velkor16", kShellFont, kAboutControls};

// Relay N is control 1006 + N: odd relays at x 59, even ones at x 153, rows 29 units apart.
const std::vector<ExpectedControl> kMainControls{
    {-1, kStaticClass, kStaticText, 7, 11, 10, 8, Text(L"IP:")},
    {1003, kEditClass, kReadOnlyEdit, 21, 9, 45, 14, Text(L"")},
    {-1, kStaticClass, kStaticText, 73, 12, 16, 8, Text(L"Port:")},
    {1004, kEditClass, kReadOnlyEdit, 99, 9, 41, 14, Text(L"")},
    {1005, kButtonClass, kPushButton, 150, 9, 50, 14, Text(L"Connect")},
    {1006, kButtonClass, kPushButton, 209, 9, 50, 14, Text(L"Refresh")},
    {1007, kButtonClass, kPushButton, 59, 34, 50, 14, Text(L"Relay-1 On")},
    {1008, kButtonClass, kPushButton, 153, 34, 50, 14, Text(L"Relay-2 On")},
    {1009, kButtonClass, kPushButton, 59, 63, 50, 14, Text(L"Relay-3 On")},
    {1010, kButtonClass, kPushButton, 153, 63, 50, 14, Text(L"Relay-4 On")},
    {1011, kButtonClass, kPushButton, 59, 92, 50, 14, Text(L"Relay-5 On")},
    {1012, kButtonClass, kPushButton, 153, 92, 50, 14, Text(L"Relay-6 On")},
    {1013, kButtonClass, kPushButton, 59, 121, 50, 14, Text(L"Relay-7 On")},
    {1014, kButtonClass, kPushButton, 153, 121, 50, 14, Text(L"Relay-8 On")},
    {1015, kButtonClass, kPushButton, 59, 150, 50, 14, Text(L"Relay-9 On")},
    {1016, kButtonClass, kPushButton, 153, 150, 50, 14, Text(L"Relay-10 On")},
    {1017, kButtonClass, kPushButton, 59, 179, 50, 14, Text(L"Relay-11 On")},
    {1018, kButtonClass, kPushButton, 153, 179, 50, 14, Text(L"Relay-12 On")},
    {1019, kButtonClass, kPushButton, 59, 208, 50, 14, Text(L"Relay-13 On")},
    {1020, kButtonClass, kPushButton, 153, 208, 50, 14, Text(L"Relay-14 On")},
    {1021, kButtonClass, kPushButton, 59, 237, 50, 14, Text(L"Relay-15 On")},
    {1022, kButtonClass, kPushButton, 153, 237, 50, 14, Text(L"Relay-16 On")},
    {1023, kButtonClass, kPushButton, 101, 260, 50, 14, Text(L"Relay-All On")},
};

// WS_VISIBLE must be present in the template, even though ExpectDialogCreates clears it in its own
// copy before creating the window.
constexpr DWORD kMainStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                             DS_CENTER | DS_SETFONT | DS_FIXEDSYS;
// WS_EX_APPWINDOW is the only extended style expected.
const ExpectedDialog kMainDialog{kMainStyle,  WS_EX_APPWINDOW, {0, 0, 263, 283},
                                 L"Velkor16", kShellFont,      kMainControls};

} // namespace

// RT_ICON image ids are not listed in the table. Instead, each image's language is checked and its
// id gathered, to be compared with the ids the two groups point at.
TEST(Velkor16Resources, HoldExactlyTheExpectedEntriesInTheirLanguages) {
    std::vector<ResourceEntry> others;
    std::vector<int> iconImages;
    for (const ResourceEntry& entry : ResourceInventory()) {
        if (std::get<0>(entry) == 3 /* RT_ICON */) {
            EXPECT_EQ(std::get<2>(entry), kChinesePrc) << "icon image " << std::get<1>(entry);
            iconImages.push_back(std::get<1>(entry));
        } else {
            others.push_back(entry);
        }
    }
    // ResourceInventory returns entries sorted by tuple, so this list must stay in ascending
    // (type, id, language) order.
    const std::vector<ResourceEntry> expected{
        {5, 100, kChinesePrc},  // About template
        {5, 102, kChinesePrc},  // main window template
        {6, 7, kChinesePrc},    // string block of ids 96..111
        {14, 128, kChinesePrc}, // application icon
        {14, 129, kChinesePrc}, // window icon
        {16, 1, kChinesePrc},   // version
        {24, 1, kEnglishUs},    // manifest
    };
    EXPECT_EQ(others, expected);
    // Every image belongs to exactly one of the two icons.
    EXPECT_EQ(iconImages, IconIdsOfGroups({128, 129}));
    // 13 images in group 128 plus 1 in group 129.
    EXPECT_EQ(iconImages.size(), 14u);
}

TEST(Velkor16Resources, StringTableHoldsTheShellTexts) {
    const struct {
        WORD id;
        const wchar_t* text;
    } cases[] = {
        {101, L"关于 Velkor16(&A)..."},
        {103, L"Windows 套接字初始化失败。"},
    };
    // Each text is checked twice: once from the raw block and once through the system loader.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(TableString(c.id, kChinesePrc), std::wstring(c.text));
        const wchar_t* loaded = nullptr;
        // With a buffer size of 0, LoadStringW stores a pointer to the string inside the resource
        // and returns its length, so the text is taken by that length.
        const int length =
            LoadStringW(GetModuleHandleW(nullptr), c.id, reinterpret_cast<LPWSTR>(&loaded), 0);
        ASSERT_GT(length, 0);
        EXPECT_EQ(std::wstring(loaded, static_cast<size_t>(length)), c.text);
    }
    // Comparing the optional with an empty string passes only when block 7 exists and slot 102 is
    // present with length 0. A missing block gives nullopt and fails.
    EXPECT_EQ(TableString(102, kChinesePrc), std::wstring()) << "no other id in the block";
}

// The bytes are checked field by field first; then the system must build a window from them.
TEST(Velkor16Resources, AboutTemplateIsExact) {
    ExpectDialogTemplate(100, kAboutDialog);
    ExpectDialogCreates(100, kAboutDialog);
}

TEST(Velkor16Resources, MainTemplateIsExact) {
    ExpectDialogTemplate(102, kMainDialog);
    ExpectDialogCreates(102, kMainDialog);
}

// Rows are {size, bit count, PNG} in directory order. Only the 256-pixel image is PNG, and the
// 4-bit images must record 16 colours.
TEST(Velkor16Resources, ApplicationIconHasThirteenImages) {
    ExpectIconGroup(128, {
                             {48, 4, false},
                             {32, 4, false},
                             {24, 4, false},
                             {16, 4, false},
                             {48, 8, false},
                             {32, 8, false},
                             {24, 8, false},
                             {16, 8, false},
                             {256, 32, true},
                             {48, 32, false},
                             {32, 32, false},
                             {24, 32, false},
                             {16, 32, false},
                         });
}

TEST(Velkor16Resources, WindowIconIsOne128PixelImage) {
    ExpectIconGroup(129, {{128, 32, false}});
    // The group must also load through the system by its ordinal.
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(129)), nullptr);
}

TEST(Velkor16Resources, VersionInformation) {
    ExpectFixedVersionInfo();
    // The block key is the language and code page in hex: 0804 and 04B0, which is 1200.
    ExpectVersionStrings(L"080404B0", 0x0804, 1200,
                         {
                             {L"CompanyName", L"TODO: <公司名>"},
                             {L"FileDescription", L"Velkor16"},
                             {L"FileVersion", L"1.0.0.1"},
                             {L"InternalName", L"Velkor16.exe"},
                             {L"LegalCopyright", L"版权所有 (C) 2026"},
                             {L"OriginalFilename", L"Velkor16.exe"},
                             {L"ProductName", L"TODO: <产品名>"},
                             {L"ProductVersion", L"1.0.0.1"},
                         });
}

TEST(Velkor16Resources, ManifestRequestsCommonControlsSix) {
    ExpectManifest();
}
