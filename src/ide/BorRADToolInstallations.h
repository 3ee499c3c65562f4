// The Delphi-family IDE installations of the machine, found once when the collection is made by reading
// the vendor keys of HKEY_LOCAL_MACHINE (32-bit view, read only). Owns its installations.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ide/BorRADToolInstallation.h"

class TBorRADToolInstallations {
public:
    // Runs the discovery at once. A vendor key that exists but cannot be listed throws ERegistryException.
    TBorRADToolInstallations();
    TBorRADToolInstallations(const TBorRADToolInstallations&) = delete;
    TBorRADToolInstallations& operator=(const TBorRADToolInstallations&) = delete;

    int Count() const { return static_cast<int>(FList.size()); }
    // The installation at a zero-based index; an index outside 0..Count-1 throws EListError.
    TBorRADToolInstallation& Installations(int Index) const;

private:
    using TInstallationFactory = std::function<std::unique_ptr<TBorRADToolInstallation>(const std::wstring&)>;

    void LoadInstallations();
    // Adds the valid installations of the version subkeys of HKLM\AVendorKey. With a filter, a version key
    // is taken only when its "Personalities" subkey has a value named like one of the filter entries.
    void ScanVersionKeys(std::wstring_view AVendorKey, const std::vector<std::wstring>& AFilter,
                         const TInstallationFactory& ACreate);

    std::vector<std::unique_ptr<TBorRADToolInstallation>> FList;
};
