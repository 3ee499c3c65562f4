// Section/value view of an installation's per-user registry key: a section is a subkey (such as "Library"
// or "Library\Win64"; the empty section is the key itself) and an ident is a value of that subkey.
// The key is opened for reading and writing when the view is made, created when missing, and kept open
// for the view's lifetime. Values are written as REG_SZ.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Registry.h"
#include "rtl/StringList.h"

class TRegistryConfigData {
public:
    // Opens root\location for reading and writing, creating it when missing.
    TRegistryConfigData(HKEY root, std::wstring_view location);

    HKEY RootKey() const { return FRootKey; }
    const std::wstring& Location() const { return FLocation; }
    // The open key itself.
    const RegKey& Key() const { return FKey; }

    bool SectionExists(std::wstring_view section) const;
    bool ValueExists(std::wstring_view section, std::wstring_view ident) const;
    // The value as stored (type and bytes); nullopt when the section or the ident is missing.
    std::optional<RegValue> TryReadValue(std::wstring_view section, std::wstring_view ident) const;
    // Stores a value exactly as TryReadValue gave it, creating the section when missing.
    void WriteValue(std::wstring_view section, const RegValue& value) const;
    // A missing section or ident reads as the default; a value that is not text throws ERegistryException.
    std::wstring ReadString(std::wstring_view section, std::wstring_view ident, std::wstring_view defaultValue) const;
    // Creates the section when missing; stores REG_SZ.
    void WriteString(std::wstring_view section, std::wstring_view ident, std::wstring_view value) const;
    // Deletes the value; returns false when the section or the value did not exist.
    bool DeleteKey(std::wstring_view section, std::wstring_view ident) const;
    // The section's value names in listing order (none when the section is missing).
    std::vector<std::wstring> ReadSection(std::wstring_view section) const;
    // The section's text values (REG_SZ, and REG_EXPAND_SZ as stored, unexpanded) as names and texts in listing
    // order; values of every other type are left out. None when the section is missing.
    std::vector<std::pair<std::wstring, std::wstring>> ReadSectionTexts(std::wstring_view section) const;
    // The same as name=value pairs.
    TStringList ReadSectionValues(std::wstring_view section) const;

private:
    std::optional<RegKey> OpenSection(std::wstring_view section, RegAccess access) const;

    HKEY FRootKey;
    std::wstring FLocation;
    RegKey FKey;
};
