/*
 * Gives access to the values in the subkeys of one registry key through a handle that the
 * constructor opens and the object keeps. The reading and deleting methods first go through
 * OpenSection and turn a section that does not open into their own result for "missing": false,
 * nullopt, the caller's default or an empty list. The writing methods create the section instead.
 * A section's handle lives only for the one call, so nothing is cached and each read sees the
 * registry as it is at that moment.
 */
#include "ide/RegistryConfigData.h"

TRegistryConfigData::TRegistryConfigData(HKEY root, std::wstring_view location)
    : FRootKey(root), FLocation(location), FKey(RegKey::Create(root, location)) {}

// The section is opened relative to FKey, so its text must not repeat FLocation.
std::optional<RegKey> TRegistryConfigData::OpenSection(std::wstring_view section, RegAccess access) const {
    return FKey.TryOpenChild(section, access);
}

bool TRegistryConfigData::SectionExists(std::wstring_view section) const {
    return OpenSection(section, RegAccess::Read).has_value();
}

bool TRegistryConfigData::ValueExists(std::wstring_view section, std::wstring_view ident) const {
    auto key = OpenSection(section, RegAccess::Read);
    return key && key->ValueExists(ident);
}

std::optional<RegValue> TRegistryConfigData::TryReadValue(std::wstring_view section, std::wstring_view ident) const {
    auto key = OpenSection(section, RegAccess::Read);
    if (!key) return std::nullopt;
    return key->TryReadValue(ident);
}

// There is no ident parameter because the RegValue carries its own name.
void TRegistryConfigData::WriteValue(std::wstring_view section, const RegValue& value) const {
    FKey.CreateChild(section).WriteValue(value);
}

std::wstring TRegistryConfigData::ReadString(std::wstring_view section, std::wstring_view ident,
                                             std::wstring_view defaultValue) const {
    auto key = OpenSection(section, RegAccess::Read);
    if (!key) return std::wstring(defaultValue);
    return key->ReadString(ident, defaultValue);
}

void TRegistryConfigData::WriteString(std::wstring_view section, std::wstring_view ident,
                                      std::wstring_view value) const {
    FKey.CreateChild(section).WriteString(ident, value);
}

bool TRegistryConfigData::DeleteKey(std::wstring_view section, std::wstring_view ident) const {
    // Opened, not created, so that deleting from a missing section does not leave an empty one
    // behind.
    auto key = OpenSection(section, RegAccess::ReadWrite);
    return key && key->DeleteValue(ident);
}

std::vector<std::wstring> TRegistryConfigData::ReadSection(std::wstring_view section) const {
    auto key = OpenSection(section, RegAccess::Read);
    if (!key) return {};
    return key->ValueNames();
}

std::vector<std::pair<std::wstring, std::wstring>> TRegistryConfigData::ReadSectionTexts(std::wstring_view section) const {
    std::vector<std::pair<std::wstring, std::wstring>> texts;
    auto key = OpenSection(section, RegAccess::Read);
    if (!key) return texts;
    // One listing with the data: a value of another type (a number, a list, bytes) is passed over rather than
    // failing the whole section, as the IDE itself passes over it.
    for (auto& value : key->Values())
        if (value.Type == REG_SZ || value.Type == REG_EXPAND_SZ) texts.emplace_back(std::move(value.Name), value.AsText());
    return texts;
}

TStringList TRegistryConfigData::ReadSectionValues(std::wstring_view section) const {
    TStringList result;
    // A value "Path" holding "C:\A" becomes the line "Path=C:\A".
    for (const auto& [name, text] : ReadSectionTexts(section)) result.Add(name + L"=" + text);
    return result;
}
