/*
 * Turns raw extended dialog template bytes into a DialogTemplateEx. A Reader moves through the
 * bytes in order and records any overrun in failed instead of stopping. ParseDialogTemplateEx can
 * therefore read fields unconditionally and check the flag only after the header signature and
 * once more at the end.
 */
#include "DialogTemplate.h"

#include <windows.h>

namespace {

// Little-endian cursor over the template; any read past the end sets `failed`.
class Reader {
public:
    explicit Reader(const Bytes& data) : data_(data) {}

    bool failed = false;

    // On overrun it returns zero and leaves the offset unchanged. Bytes are copied one at a time,
    // so the buffer's alignment never matters.
    template <typename T> T Read() {
        T value{};
        if (offset_ + sizeof(T) > data_.size()) {
            failed = true;
            return value;
        }
        for (size_t i = 0; i < sizeof(T); ++i)
            reinterpret_cast<std::uint8_t*>(&value)[i] = data_[offset_ + i];
        offset_ += sizeof(T);
        return value;
    }

    std::wstring String() {
        std::wstring text;
        // Stops at the zero unit, which is consumed but not kept, or at an overrun.
        for (wchar_t c = Read<std::uint16_t>(); !failed && c != 0; c = Read<std::uint16_t>())
            text.push_back(c);
        return text;
    }

    NameOrOrdinal NameOrOrdinalField() {
        const std::uint16_t first = Read<std::uint16_t>();
        if (first == 0)
            return {};
        if (first == 0xFFFF)
            return NameOrOrdinal::Ordinal(Read<std::uint16_t>());
        // Any other first word is the string's first character: units 'I', 'P', ':', 0 give
        // L"IP:".
        return NameOrOrdinal::Text(static_cast<wchar_t>(first) + String());
    }

    // Rounds up to a multiple of four, e.g. 5 becomes 8 while 8 stays 8. An offset pushed past the
    // end is caught by the next Read.
    void AlignToDword() { offset_ = (offset_ + 3) & ~size_t{3}; }
    void Skip(size_t bytes) {
        failed = failed || offset_ + bytes > data_.size();
        offset_ += bytes;
    }

private:
    const Bytes& data_;
    size_t offset_ = 0;
};

} // namespace

void PrintTo(const NameOrOrdinal& value, std::ostream* os) {
    if (value.isOrdinal) {
        *os << "#" << value.ordinal;
        return;
    }
    *os << "\"";
    for (wchar_t c : value.text)
        if (c < 0x80)
            *os << static_cast<char>(c);
        else
            *os << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
    *os << "\"";
}

std::optional<DialogTemplateEx> ParseDialogTemplateEx(const Bytes& data) {
    Reader in(data);
    DialogTemplateEx d;
    d.version = in.Read<std::uint16_t>();
    d.signature = in.Read<std::uint16_t>();
    // Version 1 with signature 0xFFFF marks the extended layout; anything else ends parsing here.
    if (in.failed || d.version != 1 || d.signature != 0xFFFF)
        return std::nullopt;
    d.helpId = in.Read<std::uint32_t>();
    d.exStyle = in.Read<std::uint32_t>();
    d.style = in.Read<std::uint32_t>();
    const std::uint16_t count = in.Read<std::uint16_t>();
    d.x = in.Read<std::int16_t>();
    d.y = in.Read<std::int16_t>();
    d.cx = in.Read<std::int16_t>();
    d.cy = in.Read<std::int16_t>();
    d.menu = in.NameOrOrdinalField();
    d.windowClass = in.NameOrOrdinalField();
    d.title = in.String();
    // Without either bit there is no font block, and the font fields keep their zero defaults.
    if (d.style & (DS_SETFONT | DS_SHELLFONT)) {
        d.pointSize = in.Read<std::uint16_t>();
        d.weight = in.Read<std::uint16_t>();
        d.italic = in.Read<std::uint8_t>();
        d.charset = in.Read<std::uint8_t>();
        d.typeface = in.String();
    }
    for (std::uint16_t i = 0; i < count && !in.failed; ++i) {
        in.AlignToDword();
        DialogItem item;
        item.helpId = in.Read<std::uint32_t>();
        item.exStyle = in.Read<std::uint32_t>();
        item.style = in.Read<std::uint32_t>();
        item.x = in.Read<std::int16_t>();
        item.y = in.Read<std::int16_t>();
        item.cx = in.Read<std::int16_t>();
        item.cy = in.Read<std::int16_t>();
        item.id = in.Read<std::int32_t>();
        item.windowClass = in.NameOrOrdinalField();
        item.title = in.NameOrOrdinalField();
        item.extraBytes = in.Read<std::uint16_t>();
        // Only the creation data's length is kept; its bytes are stepped over.
        in.Skip(item.extraBytes);
        d.items.push_back(std::move(item));
    }
    if (in.failed)
        return std::nullopt;
    return d;
}
