#include "ide/RegistryConfigData.h"

TRegistryConfigData::TRegistryConfigData(HKEY root, std::wstring_view location)
    : FRootKey(root), FLocation(location), FKey(RegKey::Create(root, location)) {}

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
    auto key = OpenSection(section, RegAccess::ReadWrite);
    return key && key->DeleteValue(ident);
}

std::vector<std::wstring> TRegistryConfigData::ReadSection(std::wstring_view section) const {
    auto key = OpenSection(section, RegAccess::Read);
    if (!key) return {};
    return key->ValueNames();
}

TStringList TRegistryConfigData::ReadSectionValues(std::wstring_view section) const {
    TStringList result;
    auto key = OpenSection(section, RegAccess::Read);
    if (!key) return result;
    for (const auto& name : key->ValueNames()) result.Add(name + L"=" + key->ReadString(name));
    return result;
}
