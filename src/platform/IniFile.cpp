/*
 * Reads and writes an INI file through the Windows profile functions, holding nothing but the
 * file's full path, so each call works on the file's current content. Reads go through
 * ReadGrowing, and those returning lists are then split by SplitNulList. TryReadString, DeleteKey
 * and EraseSection first look the name up in such a list, because the profile functions do not
 * clearly tell a missing entry from an empty one.
 */
#include "platform/IniFile.h"

#include <windows.h>

#include "platform/FileSystem.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace {

// Calls a profile reader with a growing buffer. The API signals a too small buffer by returning
// size - 1 (single values) or size - 2 (double-NUL lists); a result below that limit is complete.
template <typename Fn>
std::wstring ReadGrowing(Fn call, DWORD truncatedMargin) {
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        DWORD n = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        // With 1024 characters and a margin of 1, a result of 1022 is complete, while 1023 may be
        // cut off and leads to a retry with 4096. Growth ends at 2^26 characters, where the text
        // is returned even if it was cut off.
        if (n + truncatedMargin < buffer.size() || buffer.size() >= (1u << 26)) return std::wstring(buffer.data(), n);
        buffer.resize(buffer.size() * 4);
    }
}

// A double-NUL list ("a\0b\0\0") as its items.
std::vector<std::wstring> SplitNulList(const std::wstring& list) {
    std::vector<std::wstring> items;
    size_t pos = 0;
    while (pos < list.size()) {
        size_t end = list.find(L'\0', pos);
        if (end == std::wstring::npos) end = list.size();
        // Empty items are skipped, so the closing NULs add nothing to the result.
        if (end > pos) items.emplace_back(list.substr(pos, end - pos));
        pos = end + 1;
    }
    return items;
}

}  // namespace

// The full path matters: the profile functions look for a bare file name in the Windows folder,
// not the current one.
IniFile::IniFile(std::wstring_view fileName) : FFileName(FileSystem::FullPathName(fileName)) {}

std::wstring IniFile::ReadString(std::wstring_view section, std::wstring_view key, std::wstring_view defaultValue) const {
    std::optional<std::wstring> value = TryReadString(section, key);
    return value ? *value : std::wstring(defaultValue);
}

std::optional<std::wstring> IniFile::TryReadString(std::wstring_view section, std::wstring_view key) const {
    // Without this check a missing key would read as empty text, just like a key with an empty
    // value.
    if (!KeyExists(section, key)) return std::nullopt;
    // The API needs NUL-terminated text, which a string_view does not guarantee, hence the copies.
    std::wstring s(section), k(key);
    return ReadGrowing(
        [&](wchar_t* b, DWORD n) { return GetPrivateProfileStringW(s.c_str(), k.c_str(), L"", b, n, FFileName.c_str()); }, 1);
}

void IniFile::WriteString(std::wstring_view section, std::wstring_view key, std::wstring_view value) const {
    std::wstring s(section), k(key), v(value);
    THROW_LAST_ERROR_IF(!WritePrivateProfileStringW(s.c_str(), k.c_str(), v.c_str(), FFileName.c_str()),
                        "WritePrivateProfileStringW", FFileName);
}

void IniFile::DeleteKey(std::wstring_view section, std::wstring_view key) const {
    if (!KeyExists(section, key)) return;
    std::wstring s(section), k(key);
    // A null value deletes the key, whereas empty text would keep it with nothing after the equals
    // sign.
    THROW_LAST_ERROR_IF(!WritePrivateProfileStringW(s.c_str(), k.c_str(), nullptr, FFileName.c_str()),
                        "WritePrivateProfileStringW", FFileName);
}

void IniFile::EraseSection(std::wstring_view section) const {
    if (!SectionExists(section)) return;
    std::wstring s(section);
    // A null key removes the section with all its keys.
    THROW_LAST_ERROR_IF(!WritePrivateProfileStringW(s.c_str(), nullptr, nullptr, FFileName.c_str()),
                        "WritePrivateProfileStringW", FFileName);
}

std::vector<std::wstring> IniFile::SectionNames() const {
    if (!FileSystem::FileExists(FFileName)) return {};
    return SplitNulList(ReadGrowing(
        [&](wchar_t* b, DWORD n) { return GetPrivateProfileSectionNamesW(b, n, FFileName.c_str()); }, 2));
}

std::vector<std::wstring> IniFile::KeyNames(std::wstring_view section) const {
    if (!FileSystem::FileExists(FFileName)) return {};
    std::wstring s(section);
    // A null key asks for the names of the section's keys as a double-NUL list, hence the margin
    // of 2.
    return SplitNulList(ReadGrowing(
        [&](wchar_t* b, DWORD n) { return GetPrivateProfileStringW(s.c_str(), nullptr, L"", b, n, FFileName.c_str()); },
        2));
}

std::vector<std::wstring> IniFile::SectionLines(std::wstring_view section) const {
    if (!FileSystem::FileExists(FFileName)) return {};
    std::wstring s(section);
    // The items here are whole "key=value" entries, not names alone.
    return SplitNulList(ReadGrowing(
        [&](wchar_t* b, DWORD n) { return GetPrivateProfileSectionW(s.c_str(), b, n, FFileName.c_str()); }, 2));
}

bool IniFile::SectionExists(std::wstring_view section) const {
    for (const auto& name : SectionNames())
        if (Text::SameTextOrdinal(name, section)) return true;
    return false;
}

bool IniFile::KeyExists(std::wstring_view section, std::wstring_view key) const {
    // A missing file or section gives an empty list and so false.
    for (const auto& name : KeyNames(section))
        if (Text::SameTextOrdinal(name, key)) return true;
    return false;
}
