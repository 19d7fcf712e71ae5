// Parser for extended dialog templates (DLGTEMPLATEEX and its DLGITEMTEMPLATEEX items).
#pragma once

#include "ResourceBytes.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// A name-or-ordinal field: absent (0x0000), an ordinal (0xFFFF nnnn) or a string.
struct NameOrOrdinal {
    bool isOrdinal = false;
    std::uint16_t ordinal = 0;
    std::wstring text;

    static NameOrOrdinal Ordinal(std::uint16_t value) { return {true, value, {}}; }
    static NameOrOrdinal Text(std::wstring value) { return {false, 0, std::move(value)}; }
    bool operator==(const NameOrOrdinal& o) const {
        return isOrdinal == o.isOrdinal && ordinal == o.ordinal && text == o.text;
    }
};
void PrintTo(const NameOrOrdinal& value, std::ostream* os);

struct DialogItem {
    std::uint32_t helpId = 0, exStyle = 0, style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::int32_t id = 0;
    NameOrOrdinal windowClass, title;
    std::uint16_t extraBytes = 0;
};

struct DialogTemplateEx {
    std::uint16_t version = 0, signature = 0;
    std::uint32_t helpId = 0, exStyle = 0, style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu, windowClass;
    std::wstring title;
    std::uint16_t pointSize = 0, weight = 0;
    std::uint8_t italic = 0, charset = 0;
    std::wstring typeface;
    std::vector<DialogItem> items;
};

// nullopt for a classic (non-extended) template or one that runs past the end of the data.
std::optional<DialogTemplateEx> ParseDialogTemplateEx(const Bytes& data);
