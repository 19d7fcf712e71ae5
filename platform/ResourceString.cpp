#include "platform/ResourceString.h"

BOOL LoadResourceString(UINT nID, std::wstring& text) {
    // With a zero buffer size LoadStringW hands out a pointer into the resource itself, so a string
    // of any length is read whole.
    const wchar_t* resource = nullptr;
    const int length =
        ::LoadStringW(::GetModuleHandleW(nullptr), nID, reinterpret_cast<LPWSTR>(&resource), 0);
    if (length <= 0 || resource == nullptr) {
        text.clear();
        return FALSE;
    }
    text.assign(resource, static_cast<size_t>(length));
    return TRUE;
}
