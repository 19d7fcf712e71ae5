/*
 * Parses a version resource into a tree of nodes, recursively. Each node has a length, a value
 * length and a type, then a null-terminated UTF-16 key, a value aligned to four bytes, and child
 * nodes until its own length is used up. A length that runs past its parent or the data fails the
 * whole parse.
 */
#include "VersionTree.h"

namespace {

std::uint16_t Word(const Bytes& data, size_t at) {
    // Little-endian: bytes 34 12 give 0x1234.
    return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

size_t AlignToDword(size_t offset) {
    // Rounds up to a multiple of four, so 5 becomes 8 and 8 stays 8.
    return (offset + 3) & ~size_t{3};
}

// Every node: wLength, wValueLength, wType, szKey, padding, value, padding, children.
bool ParseNode(const Bytes& data, size_t begin, size_t limit, VersionNode& node) {
    if (begin + 6 > limit)
        return false;
    const size_t end = begin + Word(data, begin);
    const size_t valueLength = Word(data, begin + 2);
    node.isText = Word(data, begin + 4) == 1;
    if (end > limit || end < begin + 6)
        return false;
    size_t at = begin + 6;
    // The key ends at its null or at the node's end. The at + 2 below skips that null before
    // aligning.
    for (; at + 1 < end && Word(data, at) != 0; at += 2)
        node.key.push_back(static_cast<wchar_t>(Word(data, at)));
    at = AlignToDword(at + 2);
    // For text nodes wValueLength counts UTF-16 characters, so the byte count is twice that.
    const size_t valueBytes = node.isText ? valueLength * 2 : valueLength;
    if (at + valueBytes > end)
        return false;
    node.value.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                      data.begin() + static_cast<std::ptrdiff_t>(at + valueBytes));
    at = AlignToDword(at + valueBytes);
    while (at < end) {
        VersionNode child;
        if (!ParseNode(data, at, end, child))
            return false;
        // Steps on by the child's own length, which ParseNode has already checked lies within end.
        at = AlignToDword(at + Word(data, at));
        node.children.push_back(std::move(child));
    }
    return true;
}

} // namespace

const VersionNode* VersionNode::Child(const std::wstring& name) const {
    for (const VersionNode& child : children)
        if (child.key == name)
            return &child;
    return nullptr;
}

std::wstring VersionNode::Text() const {
    std::wstring text;
    for (size_t i = 0; i + 1 < value.size(); i += 2)
        text.push_back(static_cast<wchar_t>(value[i] | value[i + 1] << 8));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

std::optional<VersionNode> ParseVersionTree(const Bytes& data) {
    VersionNode root;
    if (!ParseNode(data, 0, data.size(), root))
        return std::nullopt;
    return root;
}
