// Velkor's compiled resources, compared with tables of the values the program must carry.
#include "ResourceBytes.h"
#include "SharedChecks.h"

#include <gtest/gtest.h>

namespace {

// The same control style words as the 16-relay program's main template.
constexpr DWORD kStaticText = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
constexpr DWORD kReadOnlyEdit =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_READONLY | ES_AUTOHSCROLL;
constexpr DWORD kPushButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// Wraps a wide literal so table rows read as Text(L"...").
NameOrOrdinal Text(const wchar_t* text) {
    return NameOrOrdinal::Text(text);
}

// Relay N is control 1004 + N.
const std::vector<ExpectedControl> kMainControls{
    {1000, kButtonClass, kPushButton, 181, 19, 50, 14, Text(L"Connect")},
    {-1, kStaticClass, kStaticText, 33, 22, 10, 8, Text(L"IP:")},
    {1003, kEditClass, kReadOnlyEdit, 46, 19, 58, 14, Text(L"")},
    {-1, kStaticClass, kStaticText, 109, 22, 16, 8, Text(L"Port:")},
    {1004, kEditClass, kReadOnlyEdit, 128, 19, 40, 14, Text(L"")},
    {1005, kButtonClass, kPushButton, 62, 55, 50, 14, Text(L"Relay-1 Off")},
    {1006, kButtonClass, kPushButton, 152, 55, 50, 14, Text(L"Relay-2 Off")},
    {1007, kButtonClass, kPushButton, 63, 93, 50, 14, Text(L"Relay-3 Off")},
    {1008, kButtonClass, kPushButton, 153, 93, 50, 14, Text(L"Relay-4 Off")},
    {1009, kButtonClass, kPushButton, 63, 131, 50, 14, Text(L"Relay-5 Off")},
    {1010, kButtonClass, kPushButton, 153, 131, 50, 14, Text(L"Relay-6 Off")},
    {1011, kButtonClass, kPushButton, 63, 169, 50, 14, Text(L"Relay-7 Off")},
    {1012, kButtonClass, kPushButton, 153, 169, 50, 14, Text(L"Relay-8 Off")},
    {1013, kButtonClass, kPushButton, 107, 207, 50, 14, Text(L"Relay-All Off")},
};

// Differs from the 16-relay program: it has a minimize box and no DS_CENTER.
constexpr DWORD kMainStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                             DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
// 265 by 247 dialog units, with WS_EX_APPWINDOW as the only extended style.
const ExpectedDialog kMainDialog{kMainStyle, WS_EX_APPWINDOW, {0, 0, 265, 247},
                                 L"Velkor",  kShellFont,      kMainControls};

} // namespace

// The image id is read from group 5 rather than fixed in the table. The size is asserted first so
// that iconImages[0] exists.
TEST(VelkorResources, HoldExactlyTheExpectedEntriesInTheirLanguages) {
    const auto iconImages = IconIdsOfGroups({5});
    ASSERT_EQ(iconImages.size(), 1u);
    // Must stay sorted like ResourceInventory's result; type 3 sorts first.
    const std::vector<ResourceEntry> expected{
        {3, iconImages[0], kChinesePrc}, // the window icon's one image
        {5, 102, kChinesePrc},           // main window template
        {6, 7, kChinesePrc},             // string block of ids 96..111
        {14, 5, kChinesePrc},            // window icon
        {16, 1, kChinesePrc},            // version
        {24, 1, kEnglishUs},             // manifest
    };
    // Compared whole, so any extra resource, language or id fails.
    EXPECT_EQ(ResourceInventory(), expected);
}

TEST(VelkorResources, StringTableHoldsOnlyTheSocketMessage) {
    // 103 lies in block 7 at slot 7 (103 / 16 + 1 and 103 % 16).
    EXPECT_EQ(TableString(103, kChinesePrc), std::wstring(L"Windows 套接字初始化失败。"));
    const wchar_t* loaded = nullptr;
    const int length =
        LoadStringW(GetModuleHandleW(nullptr), 103, reinterpret_cast<LPWSTR>(&loaded), 0);
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::wstring(loaded, static_cast<size_t>(length)), L"Windows 套接字初始化失败。");
    // No About box in this program, so no menu text either.
    EXPECT_EQ(TableString(101, kChinesePrc), std::wstring());
}

TEST(VelkorResources, MainTemplateIsExact) {
    // The template is checked field by field first, then created by the system.
    ExpectDialogTemplate(102, kMainDialog);
    ExpectDialogCreates(102, kMainDialog);
}

TEST(VelkorResources, WindowIconIsOne128PixelImage) {
    ExpectIconGroup(5, {{128, 32, false}});
    // Also checks that the system finds the group by ordinal 5.
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(5)), nullptr);
}

TEST(VelkorResources, VersionInformation) {
    ExpectFixedVersionInfo();
    // The block key is lowercase hex for 0409 and 04b0 (1200). The raw-tree check compares it
    // exactly, case included.
    ExpectVersionStrings(L"040904b0", 0x0409, 1200,
                         {
                             {L"CompanyName", L"Velkor"},
                             {L"FileDescription", L"Velkor"},
                             {L"FileVersion", L"1.0.0.1"},
                             {L"InternalName", L"Velkor.exe"},
                             {L"LegalCopyright", L"Copyright (C) 2026"},
                             {L"OriginalFilename", L"Velkor.exe"},
                             {L"ProductName", L"Velkor"},
                             {L"ProductVersion", L"1.0.0.1"},
                         });
}

TEST(VelkorResources, ManifestRequestsCommonControlsSix) {
    // The same manifest checks as the 16-relay program.
    ExpectManifest();
}
