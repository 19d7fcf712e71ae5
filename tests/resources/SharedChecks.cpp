/*
 * Gives the resource tests shared gtest checks that compare this executable's resources with
 * expected tables. Each check fetches raw bytes with ResourceBytes, decodes them with the dialog,
 * icon group or version tree parsers, and compares every field. It then asks the system to use the
 * same resource, through CreateDialogIndirectParamW, CreateIconFromResourceEx with DrawOnWhite,
 * VerQueryValueW or an activation context. An ASSERT failure returns only from the helper that hit
 * it, so the calling test still runs its remaining checks.
 */
#include "SharedChecks.h"

#include "Handles.h"
#include "IconResources.h"
#include "VersionTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <set>

namespace {

HMODULE Self() {
    return GetModuleHandleW(nullptr);
}

std::wstring WindowText(HWND window) {
    // Room for the terminator, then trimmed to the count GetWindowTextW reports.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassName(HWND window) {
    wchar_t name[64] = {};
    // Names longer than 63 characters are cut to fit the buffer.
    GetClassNameW(window, name, 64);
    return name;
}

// Maps the class atoms used in the tables to the names GetClassNameW reports; any other atom gives
// "?".
std::wstring ClassNameOf(WORD atom) {
    switch (atom) {
    case kButtonClass:
        return L"Button";
    case kEditClass:
        return L"Edit";
    case kStaticClass:
        return L"Static";
    default:
        return L"?";
    }
}

// Returning FALSE for every message leaves all handling to the dialog manager's defaults.
INT_PTR CALLBACK PassiveDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

} // namespace

void ExpectDialogTemplate(WORD id, const ExpectedDialog& expected) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    // Read in the exact language only, so a template present only in another language fails here.
    const auto bytes = ResourceBytes(5 /* RT_DIALOG */, id, kChinesePrc);
    ASSERT_TRUE(bytes) << "no dialog template in language 2052";
    const auto dialog = ParseDialogTemplateEx(*bytes);
    // ASSERT returns from this helper at once, so no field is read from a missing or malformed
    // template.
    ASSERT_TRUE(dialog) << "not a well-formed extended template";

    EXPECT_EQ(dialog->helpId, 0u);
    EXPECT_EQ(dialog->style, expected.style) << std::hex << dialog->style;
    EXPECT_EQ(dialog->exStyle, expected.exStyle) << std::hex << dialog->exStyle;
    EXPECT_EQ(dialog->x, expected.frame.x);
    EXPECT_EQ(dialog->y, expected.frame.y);
    EXPECT_EQ(dialog->cx, expected.frame.cx);
    EXPECT_EQ(dialog->cy, expected.frame.cy);
    // Menu and window class must both be absent.
    EXPECT_EQ(dialog->menu, NameOrOrdinal{});
    EXPECT_EQ(dialog->windowClass, NameOrOrdinal{});
    EXPECT_EQ(dialog->title, expected.caption);
    EXPECT_EQ(dialog->pointSize, expected.font.pointSize);
    EXPECT_EQ(dialog->weight, expected.font.weight);
    EXPECT_EQ(dialog->italic, expected.font.italic);
    EXPECT_EQ(dialog->charset, expected.font.charset);
    EXPECT_EQ(dialog->typeface, expected.font.typeface);

    // The count is asserted before the loop so that dialog->items[i] stays in range.
    ASSERT_EQ(dialog->items.size(), expected.controls.size());
    for (size_t i = 0; i < expected.controls.size(); ++i) {
        const DialogItem& item = dialog->items[i];
        const ExpectedControl& want = expected.controls[i];
        SCOPED_TRACE("control #" + std::to_string(i) + ", id " + std::to_string(want.id));
        EXPECT_EQ(item.id, want.id);
        // Each control must name its class by atom, not by string.
        EXPECT_EQ(item.windowClass, NameOrOrdinal::Ordinal(want.windowClass));
        EXPECT_EQ(item.style, want.style) << std::hex << item.style;
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.helpId, 0u);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
        EXPECT_EQ(item.title, want.title);
        // No control may carry creation data.
        EXPECT_EQ(item.extraBytes, 0);
    }
}

void ExpectDialogCreates(WORD id, const ExpectedDialog& expected) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    // A mutable copy, because a byte is patched before creation.
    auto bytes = ResourceBytes(5 /* RT_DIALOG */, id, kChinesePrc);
    // Byte 15 is the high byte of the little-endian style DWORD at offset 12, which follows
    // version, signature, help id and extended style, so it must exist. WS_VISIBLE 0x10000000 >>
    // 24 gives the 0x10 bit that is cleared there.
    ASSERT_TRUE(bytes && bytes->size() > 16);
    // Built hidden: showing a window costs Wine seconds and adds nothing to this check.
    (*bytes)[15] &= ~(WS_VISIBLE >> 24);
    // The window is destroyed when dialog leaves scope, after all checks.
    UniqueWindow dialog(
        CreateDialogIndirectParamW(Self(), reinterpret_cast<const DLGTEMPLATE*>(bytes->data()),
                                   nullptr, PassiveDialogProc, 0));
    ASSERT_TRUE(dialog) << "the system rejects the template, error " << GetLastError();
    EXPECT_EQ(WindowText(dialog.get()), expected.caption);

    std::vector<HWND> children;
    // GW_CHILD then GW_HWNDNEXT walks the children in z-order, which is compared with the
    // template's control order.
    for (HWND child = GetWindow(dialog.get(), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    ASSERT_EQ(children.size(), expected.controls.size());
    for (size_t i = 0; i < children.size(); ++i) {
        const ExpectedControl& want = expected.controls[i];
        SCOPED_TRACE("control #" + std::to_string(i));
        // Cast through short so that a stored 0xFFFF compares as -1, e.g. 65535 becomes -1.
        EXPECT_EQ(static_cast<int>(static_cast<short>(GetDlgCtrlID(children[i]))), want.id);
        EXPECT_EQ(ClassName(children[i]), ClassNameOf(want.windowClass));
        if (want.title.isOrdinal) // an icon control: the image must have been found and loaded
            EXPECT_NE(SendMessageW(children[i], STM_GETICON, 0, 0), 0);
        else
            EXPECT_EQ(WindowText(children[i]), want.title.text);
    }
}

std::optional<std::wstring> TableString(WORD id, WORD language) {
    // String ids live in blocks of 16: block id / 16 + 1, slot id % 16. For example, 103 gives
    // block 7, slot 7.
    const auto block = ResourceBytes(6 /* RT_STRING */, static_cast<WORD>(id / 16 + 1), language);
    if (!block)
        return std::nullopt;
    // Sixteen length-prefixed UTF-16 strings, one per id of the block.
    size_t at = 0;
    // Stops after 16 strings or when fewer than two bytes remain for a length prefix.
    for (int index = 0; index < 16 && at + 2 <= block->size(); ++index) {
        const size_t length = (*block)[at] | (*block)[at + 1] << 8;
        at += 2;
        // A length that runs past the block makes it malformed and gives nullopt.
        if (at + 2 * length > block->size())
            return std::nullopt;
        if (index == id % 16) {
            std::wstring text;
            for (size_t i = 0; i < length; ++i)
                text.push_back(
                    static_cast<wchar_t>((*block)[at + 2 * i] | (*block)[at + 2 * i + 1] << 8));
            // A zero-length slot returns an empty string, which is distinct from nullopt for a
            // missing block or slot.
            return text;
        }
        at += 2 * length;
    }
    return std::nullopt;
}

void ExpectIconGroup(WORD groupId, const std::vector<ExpectedIconImage>& expected) {
    SCOPED_TRACE("icon group " + std::to_string(groupId));
    const auto bytes = ResourceBytes(14 /* RT_GROUP_ICON */, groupId, kChinesePrc);
    ASSERT_TRUE(bytes) << "no icon group in language 2052";
    const auto entries = ParseGroupIcon(*bytes);
    ASSERT_TRUE(entries) << "malformed icon group directory";
    ASSERT_EQ(entries->size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i) {
        const GroupIconEntry& entry = (*entries)[i];
        const ExpectedIconImage& want = expected[i];
        SCOPED_TRACE("image #" + std::to_string(i) + ": " + std::to_string(want.size) + " px, " +
                     std::to_string(want.bitCount) + " bpp");
        EXPECT_EQ(entry.width, want.size);
        EXPECT_EQ(entry.height, want.size);
        EXPECT_EQ(entry.bitCount, want.bitCount);
        EXPECT_EQ(entry.planes, 1);
        // 4-bit images record 16 colours; deeper ones record 0.
        EXPECT_EQ(entry.colorCount, want.bitCount == 4 ? 16 : 0);

        const auto image = ResourceBytes(3 /* RT_ICON */, entry.iconId, kChinesePrc);
        ASSERT_TRUE(image) << "image " << entry.iconId << " missing";
        // The image size must match the byte count the directory claims.
        EXPECT_EQ(image->size(), entry.bytes);
        EXPECT_EQ(IsPng(*image), want.png);
        if (!want.png) {
            const auto header = ParseDibHeader(*image);
            ASSERT_TRUE(header);
            EXPECT_EQ(header->width, want.size);
            // DIB icon heights count both the colour rows and the mask rows, so a 32-pixel image
            // reads 64.
            EXPECT_EQ(header->height, 2 * want.size);
            EXPECT_EQ(header->bitCount, want.bitCount);
        }

        // TRUE asks for an icon rather than a cursor. Requesting the image's own size keeps the
        // drawing unscaled.
        UniqueIcon icon(CreateIconFromResourceEx(const_cast<BYTE*>(image->data()),
                                                 static_cast<DWORD>(image->size()), TRUE,
                                                 0x00030000, want.size, want.size, 0));
        ASSERT_TRUE(icon) << "the system cannot load the image";
        const auto pixels = DrawOnWhite(icon.get(), want.size);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(want.size * want.size));
        const auto at = [&](int x, int y) {
            // Row-major index, e.g. size 16 at (15, 15) gives 15 * 16 + 15 = 255.
            return pixels[static_cast<size_t>(y * want.size + x)];
        };
        const int last = want.size - 1;
        // White corners show transparency; a non-white centre shows that the picture was drawn.
        for (auto corner : {at(0, 0), at(last, 0), at(0, last), at(last, last)})
            EXPECT_EQ(corner, 0xFFFFFFu) << "corners are transparent";
        EXPECT_NE(at(want.size / 2, want.size / 2), 0xFFFFFFu) << "the middle shows the picture";
    }
}

std::vector<int> IconIdsOfGroups(const std::vector<WORD>& groupIds) {
    std::vector<int> ids;
    // Missing or malformed groups are skipped, so they show up only as fewer ids in the caller's
    // comparison.
    for (WORD group : groupIds)
        if (const auto bytes = ResourceBytes(14, group, kChinesePrc))
            if (const auto entries = ParseGroupIcon(*bytes))
                for (const GroupIconEntry& e : *entries)
                    ids.push_back(e.iconId);
    // Sorted to line up with the sorted inventory.
    std::sort(ids.begin(), ids.end());
    return ids;
}

namespace {

// The version resource as other programs see it: through the file, not the loaded module.
std::optional<Bytes> FileVersionInfo() {
    wchar_t path[MAX_PATH] = {};
    // The running executable's own path, because the version API reads the file from disk.
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
    // 0 means there is no version resource or the query failed.
    if (size == 0)
        return std::nullopt;
    Bytes data(size);
    if (!GetFileVersionInfoW(path, 0, size, data.data()))
        return std::nullopt;
    return data;
}

} // namespace

void ExpectFixedVersionInfo() {
    auto data = FileVersionInfo();
    ASSERT_TRUE(data) << "no version information in the executable";
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data->data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MS holds the first two parts and LS the last two, one per 16-bit half, so 0x00010000 and
    // 0x00000001 read as 1.0.0.1.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, 0x00040004u); // VOS_NT_WINDOWS32
    EXPECT_EQ(fixed->dwFileType, 1u);        // VFT_APP
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
}

void ExpectVersionStrings(const std::wstring& blockKey, WORD language, WORD codePage,
                          const std::vector<std::pair<std::wstring, std::wstring>>& strings) {
    // The tree read byte by byte: exact key spelling, one block, nothing more or less in it.
    const auto raw = ResourceBytes(16 /* RT_VERSION */, 1, kChinesePrc);
    // The resource is looked up in the same resource language as the other checks, whatever
    // language the string block inside names.
    ASSERT_TRUE(raw) << "no version resource in language 2052";
    const auto root = ParseVersionTree(*raw);
    ASSERT_TRUE(root) << "malformed version resource";
    EXPECT_EQ(root->key, L"VS_VERSION_INFO");
    const VersionNode* fileInfo = root->Child(L"StringFileInfo");
    ASSERT_TRUE(fileInfo);
    // Exactly one string block is allowed; more or fewer fail before its key is compared.
    ASSERT_EQ(fileInfo->children.size(), 1u);
    const VersionNode& block = fileInfo->children[0];
    EXPECT_EQ(block.key, blockKey);
    std::vector<std::pair<std::wstring, std::wstring>> actual;
    for (const VersionNode& value : block.children) {
        EXPECT_TRUE(value.isText) << "value " << testing::PrintToString(value.key);
        actual.emplace_back(value.key, value.Text());
    }
    // Compared as an ordered list, so key order and any extra or missing value all count.
    EXPECT_EQ(actual, strings);

    // And through the system's lookup, as a file property viewer reads it.
    auto data = FileVersionInfo();
    ASSERT_TRUE(data);
    WORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data->data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Translation is one language and code page pair: two WORDs, four bytes.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], language);
    EXPECT_EQ(translation[1], codePage);
    for (const auto& [key, value] : strings) {
        const std::wstring path = L"\\StringFileInfo\\" + blockKey + L"\\" + key;
        wchar_t* text = nullptr;
        // The first missing key ends the helper.
        ASSERT_TRUE(
            VerQueryValueW(data->data(), path.c_str(), reinterpret_cast<void**>(&text), &length))
            << testing::PrintToString(key);
        EXPECT_EQ(std::wstring(text), value);
    }
}

void ExpectManifest() {
    const auto bytes = ResourceBytes(24 /* RT_MANIFEST */, 1, kEnglishUs);
    ASSERT_TRUE(bytes) << "no manifest with id 1 in language 1033";
    const std::string xml(bytes->begin(), bytes->end());
    // rfind from position 0 can only match at the start, so the declaration must open the text.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u);
    // Fragments are searched anywhere in the text; their placement in the XML is not checked.
    for (const char* fragment : {
             "manifestVersion=\"1.0\"",
             "type=\"win32\"",
             "name=\"Microsoft.Windows.Common-Controls\"",
             "version=\"6.0.0.0\"",
             "processorArchitecture=\"x86\"",
             "publicKeyToken=\"6595b64144ccf1df\"",
             "language=\"*\"",
             "level=\"asInvoker\"",
             "uiAccess=\"false\"",
             ">true</dpiAware>",
         })
        EXPECT_NE(xml.find(fragment), std::string::npos) << fragment;

    // The loader must accept it and redirect comctl32.dll to the version 6 assembly. (Wine's
    // comctl32 reports version 5.81 from DllGetVersion either way, so the path is what tells.)
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path;
    request.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE created = CreateActCtxW(&request);
    // CreateActCtxW signals failure with INVALID_HANDLE_VALUE rather than null, so the owner takes
    // the handle only after this check.
    ASSERT_NE(created, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    UniqueActCtx context(created);
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(context.get(), &cookie));
    ACTCTX_SECTION_KEYED_DATA redirection{};
    redirection.cbSize = sizeof redirection;
    const BOOL redirected = FindActCtxSectionStringW(
        0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll", &redirection);
    // Loaded while the context is active, so the loader resolves comctl32.dll through its
    // redirection.
    UniqueModule controls(LoadLibraryW(L"comctl32.dll"));
    // Deactivated before any assertion can return early, so a failure never leaves the context
    // active. The module is freed before the context is released, by declaration order.
    DeactivateActCtx(0, cookie);
    EXPECT_TRUE(redirected) << "error " << GetLastError();
    ASSERT_TRUE(controls);
    wchar_t loaded[MAX_PATH] = {};
    GetModuleFileNameW(controls.get(), loaded, MAX_PATH);
    std::wstring lower(loaded);
    // Lowercased so the assembly directory matches whatever case the path reports.
    std::transform(lower.begin(), lower.end(), lower.begin(), towlower);
    EXPECT_NE(lower.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6."),
              std::wstring::npos)
        << testing::PrintToString(lower);
}
