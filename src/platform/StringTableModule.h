// A module (DLL, package or other PE file) loaded as data only, to read its string-table resources.
// Nothing of the module runs: no entry point is called and no import is resolved.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/UniqueHandle.h"

class StringTableModule {
public:
    // Loads the file as a data module; a file that cannot be loaded throws Win32Error naming it.
    explicit StringTableModule(std::wstring_view fileName);

    const std::wstring& FileName() const { return FFileName; }
    // Identifier of the first string (in ascending identifier order) equal to text, compared exactly;
    // nullopt when no string table holds it.
    std::optional<UINT> FindString(std::wstring_view text) const;
    // The string with the identifier through the system's string loader, at most maxChars characters;
    // empty when the module has no such string.
    std::wstring LoadText(UINT id, int maxChars = 1023) const;

private:
    std::wstring FFileName;
    unique_hmodule FModule;
};
