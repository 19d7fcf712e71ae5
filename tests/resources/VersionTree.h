// Parser for the node tree of a version resource (VS_VERSIONINFO and its String/Var children).
#pragma once

#include "ResourceBytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct VersionNode {
    std::wstring key;
    bool isText = false; // wType 1: the value is a UTF-16 string
    Bytes value;
    std::vector<VersionNode> children;

    const VersionNode* Child(const std::wstring& name) const;
    std::wstring Text() const; // the value as text, without its terminating null
};

// nullopt when a length field runs past its parent or the data.
std::optional<VersionNode> ParseVersionTree(const Bytes& data);
