/*
 * Converts an absolute Unix path to its Wine drive-Z form, so "/opt/x" becomes "Z:\opt\x"; any
 * other path passes unchanged.
 */
#include "UiDriver.h"

namespace uidriver {

std::wstring WindowsPathOf(const std::wstring& path) {
    if (path.empty() || path.front() != L'/')
        return path;
    std::wstring windowsPath = L"Z:" + path;
    for (auto& c : windowsPath)
        if (c == L'/')
            c = L'\\';
    return windowsPath;
}

} // namespace uidriver
