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

// The contents of a small file; nothing while it is missing or still empty.
std::optional<std::string> SmallFileContents(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    char buffer[64];
    DWORD read = 0;
    const BOOL ok = ::ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    if (!ok || read == 0)
        return std::nullopt;
    return std::string(buffer, read);
}

} // namespace

std::optional<std::wstring> TakeScreenshot(const std::wstring& name) {
    const auto directory = Environment(L"VELKOR_SHOTS");
    if (!directory || directory->front() != L'/' || name.find(L'\'') != std::wstring::npos)
        return std::nullopt;
    // import picks the format by the extension, so the partial file keeps it.
    const std::wstring fileName = name + (name.find(L'.') == std::wstring::npos ? L".png" : L"");
    const std::wstring file = *directory + L"/" + fileName;
    // Names of this capture alone, so that captures running at once do not meet.
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const std::wstring unique =
        std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(now.QuadPart);
    const std::wstring partial = *directory + L"/.partial-" + unique + L"-" + fileName;
    const std::wstring status = *directory + L"/.status-" + unique;

    // ImageMagick's import is a Unix program. Wine starts it but gives no handle to wait on, so
    // the shell writes the result to a status file, which is what the driver waits for. The image
    // is renamed into place when complete.
    std::wstring commandLine = L"/bin/sh -c \"mkdir -p '" + *directory +
                               L"' && /usr/bin/import -window root '" + partial + L"' && mv '" +
                               partial + L"' '" + file + L"'; echo $? > '" + status + L"'\"";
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
    std::optional<std::string> result;
    WaitUntil([&] { return (result = SmallFileContents(WindowsPathOf(status))).has_value(); },
              kCaptureTimeout);
    DeleteFileW(WindowsPathOf(status).c_str());
    DeleteFileW(WindowsPathOf(partial).c_str());
    if (result != "0\n")
        return std::nullopt;
    return file;
}

} // namespace uidriver
