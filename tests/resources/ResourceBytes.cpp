/*
 * Reads this module's own resources through the Win32 resource API. ResourceInventory runs three
 * nested enumerations (types, then names, then languages) that share one Walk. The outer callbacks
 * set its type and name before the innermost callback records an entry.
 */
#include "ResourceBytes.h"

#include <algorithm>

namespace {

HMODULE Self() {
    return GetModuleHandleW(nullptr);
}

// A resource or type named by a string maps to 0.
int Ordinal(LPCWSTR name) {
    return IS_INTRESOURCE(name) ? LOWORD(name) : 0;
}

struct Walk {
    std::vector<ResourceEntry> entries;
    LPCWSTR type = nullptr;
    LPCWSTR name = nullptr;
};

BOOL CALLBACK OnLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
    auto* walk = reinterpret_cast<Walk*>(param);
    walk->entries.emplace_back(Ordinal(walk->type), Ordinal(walk->name), language);
    return TRUE;
}

BOOL CALLBACK OnName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
    auto* walk = reinterpret_cast<Walk*>(param);
    walk->name = name;
    EnumResourceLanguagesW(module, type, name, OnLanguage, param);
    return TRUE;
}

BOOL CALLBACK OnType(HMODULE module, LPWSTR type, LONG_PTR param) {
    reinterpret_cast<Walk*>(param)->type = type;
    EnumResourceNamesW(module, type, OnName, param);
    return TRUE;
}

} // namespace

std::optional<Bytes> ResourceBytes(WORD type, WORD id, WORD language) {
    HRSRC info = FindResourceExW(Self(), MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(id), language);
    if (!info)
        return std::nullopt;
    HGLOBAL handle = LoadResource(Self(), info);
    const auto* data = static_cast<const std::uint8_t*>(LockResource(handle));
    if (!data)
        return std::nullopt;
    // The bytes are copied out, sized by SizeofResource, so the result does not depend on the
    // locked resource.
    return Bytes(data, data + SizeofResource(Self(), info));
}

std::vector<ResourceEntry> ResourceInventory() {
    Walk walk;
    EnumResourceTypesW(Self(), OnType, reinterpret_cast<LONG_PTR>(&walk));
    // Sorting by (type, id, language) makes the result independent of the order the enumeration
    // visits entries.
    std::sort(walk.entries.begin(), walk.entries.end());
    return walk.entries;
}
