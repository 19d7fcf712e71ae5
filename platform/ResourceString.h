// Strings from the program's own string table.
#pragma once

#include "platform/Win32.h"

#include <string>

// FALSE when the string table has no entry with this id.
BOOL LoadResourceString(UINT nID, std::wstring& text);
