#include "UiDriver.h"

namespace uidriver {

namespace {

constexpr Timeout kCaptureTimeout{15000};

std::optional<std::wstring> Environment(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::nullopt;
    return std::wstring(value);
}

// Wine maps the Unix root to drive Z: in every prefix it makes.
std::wstring WindowsPathOf(std::wstring unixPath) {
    for (auto& c : unixPath)
        if (c == L'/')
            c = L'\\';
    return L"Z:" + unixPath;
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

std::optional<std::wstring> TakeScreenshot(const std::wstring& name) {
    const auto directory = Environment(L"VELKOR_SHOTS");
    if (!directory || directory->front() != L'/' || name.find(L'\'') != std::wstring::npos)
        return std::nullopt;
    // import picks the format by the extension, so the partial file keeps it.
    const std::wstring fileName = name + (name.find(L'.') == std::wstring::npos ? L".png" : L"");
    const std::wstring file = *directory + L"/" + fileName;
    const std::wstring partial = *directory + L"/.partial-" + fileName;
    DeleteFileW(WindowsPathOf(file).c_str());

    // ImageMagick's import is a Unix program. Wine starts it but gives no handle to wait on, so
    // it writes beside the target and renames when done: the file appears complete or not at all.
    std::wstring commandLine = L"/bin/sh -c \"mkdir -p '" + *directory +
                               L"' && /usr/bin/import -window root '" + partial + L"' && mv '" +
                               partial + L"' '" + file + L"'\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info))
        return std::nullopt;
    if (info.hThread)
        CloseHandle(info.hThread);
    if (info.hProcess)
        CloseHandle(info.hProcess);
    if (!WaitUntil([&] { return FileExists(WindowsPathOf(file)); }, kCaptureTimeout))
        return std::nullopt;
    return file;
}

} // namespace uidriver
