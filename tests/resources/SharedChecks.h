// Checks both programs' resource tests run against tables of expected values. They report
// through gtest's non-fatal assertions, so one run lists every difference.
#pragma once

#include "DialogTemplate.h"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

constexpr WORD kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED); // 2052
constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);          // 1033

// Predefined control classes as the template stores them.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;

struct ExpectedControl {
    int id;
    WORD windowClass;
    DWORD style;
    short x, y, cx, cy;
    NameOrOrdinal title;
};

struct DialogFrame {
    short x, y, cx, cy;
};

struct DialogFont {
    WORD pointSize, weight;
    BYTE italic, charset;
    std::wstring typeface;
};

// "MS Shell Dlg" 9 pt, normal weight, not italic, character set 1: every template's font.
const DialogFont kShellFont{9, 0, 0, 1, L"MS Shell Dlg"};

struct ExpectedDialog {
    DWORD style, exStyle;
    DialogFrame frame;
    std::wstring caption;
    DialogFont font;
    std::vector<ExpectedControl> controls;
};

// The compiled template, field by field and control by control.
void ExpectDialogTemplate(WORD id, const ExpectedDialog& expected);
// The system builds a window from the template with the expected children and texts.
void ExpectDialogCreates(WORD id, const ExpectedDialog& expected);

// One entry of the string table, read from its block in the given language.
std::optional<std::wstring> TableString(WORD id, WORD language);

struct ExpectedIconImage {
    int size;
    int bitCount;
    bool png;
};
// The group's directory, each image it names, and that each image loads and shows a picture
// with transparent corners.
void ExpectIconGroup(WORD groupId, const std::vector<ExpectedIconImage>& expected);
// Ids of the images that the groups point at.
std::vector<int> IconIdsOfGroups(const std::vector<WORD>& groupIds);

// File and product version 1.0.0.1, as the system reads them from this executable.
void ExpectFixedVersionInfo();
void ExpectVersionStrings(const std::wstring& blockKey, WORD language, WORD codePage,
                          const std::vector<std::pair<std::wstring, std::wstring>>& strings);

// The application manifest: id 1 in US English, its text, and an activation context built
// from it that brings in version 6 of the common controls.
void ExpectManifest();
