// INI files through the system's profile API (GetPrivateProfileStringW and friends).
// The file is read in the ANSI code page, or as UTF-16 when it starts with a UTF-16 byte-order mark.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IniFile {
public:
    // A relative path is made absolute: the profile API would otherwise look in the Windows folder.
    explicit IniFile(std::wstring_view fileName);
    const std::wstring& FileName() const { return FFileName; }

    // Value of section/key; defaultValue when the file, the section or the key is missing.
    std::wstring ReadString(std::wstring_view section, std::wstring_view key, std::wstring_view defaultValue = {}) const;
    // Value of section/key, or nullopt when the key is missing (an empty value is not missing).
    std::optional<std::wstring> TryReadString(std::wstring_view section, std::wstring_view key) const;
    // Writes section/key, creating the file and the section when needed. Throws Win32Error.
    void WriteString(std::wstring_view section, std::wstring_view key, std::wstring_view value) const;
    // Removes one key / a whole section; missing ones are no error. Throws Win32Error when the file cannot be written.
    void DeleteKey(std::wstring_view section, std::wstring_view key) const;
    void EraseSection(std::wstring_view section) const;

    // Section names in file order; empty when the file is missing.
    std::vector<std::wstring> SectionNames() const;
    // Key names of a section in file order; empty when the section is missing.
    std::vector<std::wstring> KeyNames(std::wstring_view section) const;
    // The section's entries as the file holds them ("key=value" lines, comments left out).
    std::vector<std::wstring> SectionLines(std::wstring_view section) const;
    bool SectionExists(std::wstring_view section) const;
    bool KeyExists(std::wstring_view section, std::wstring_view key) const;

private:
    std::wstring FFileName;
};
