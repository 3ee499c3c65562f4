/*
 * Walks the vendor registry keys once, when the collection is constructed, and keeps one
 * installation object per accepted version key. LoadInstallations pairs each vendor key with a
 * factory for the matching kind, and ScanVersionKeys filters the subkeys, constructs through that
 * factory and appends to FList. Index order is therefore scan order: vendor keys as listed, then
 * subkeys as enumerated.
 */
#include "ide/BorRADToolInstallations.h"

#include "ide/BCBInstallation.h"
#include "ide/BDSInstallation.h"
#include "ide/DelphiInstallation.h"
#include "ide/IdeVersionKey.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

namespace {
template <typename T>
std::unique_ptr<TBorRADToolInstallation> Make(const std::wstring& location) {
    return std::make_unique<T>(location);
}
}  // namespace

TBorRADToolInstallations::TBorRADToolInstallations() { LoadInstallations(); }

TBorRADToolInstallation& TBorRADToolInstallations::Installations(int Index) const {
    // The sign is tested before the cast below, since -1 as size_t would become a huge index.
    if (Index < 0 || Index >= Count())
        RAISE(EListError, L"List index out of bounds (" + std::to_wstring(Index) + L")");
    return *FList[static_cast<size_t>(Index)];
}

void TBorRADToolInstallations::LoadInstallations() {
    FList.clear();
    // One matching entry is enough. The two older vendor keys pass an empty filter, so they need
    // no "Personalities" subkey.
    const std::vector<std::wstring> bdsFilter = {L"Delphi.Win32", L"BCB", L"Delphi8", L"C#Builder"};
    ScanVersionKeys(L"\\SOFTWARE\\Borland\\Delphi", {}, Make<TDelphiInstallation>);
    ScanVersionKeys(L"\\SOFTWARE\\Borland\\C++Builder", {}, Make<TBCBInstallation>);
    ScanVersionKeys(L"\\SOFTWARE\\Borland\\BDS", bdsFilter, Make<TBDSInstallation>);
    ScanVersionKeys(L"\\SOFTWARE\\CodeGear\\BDS", bdsFilter, Make<TBDSInstallation>);
    ScanVersionKeys(L"\\SOFTWARE\\Embarcadero\\BDS", bdsFilter, Make<TBDSInstallation>);
}

void TBorRADToolInstallations::ScanVersionKeys(std::wstring_view AVendorKey, const std::vector<std::wstring>& AFilter,
                                               const TInstallationFactory& ACreate) {
    auto vendor = RegKey::TryOpen(HKEY_LOCAL_MACHINE, AVendorKey, RegAccess::Read);
    if (!vendor) return;
    for (const auto& name : vendor->SubKeyNames()) {
        if (!IdeVersionKey::IsVersionKeyName(name)) continue;
        const std::wstring versionKey = std::wstring(AVendorKey) + L"\\" + name;

        // A version key that cannot be opened for reading is passed over like a missing one.
        std::optional<RegKey> machineKey;
        try {
            machineKey = vendor->TryOpenChild(name, RegAccess::Read);
        } catch (const ERegistryException&) {
        }
        if (!machineKey) continue;

        if (!AFilter.empty()) {
            std::vector<std::wstring> personalities;
            // Without this subkey the list stays empty, nothing matches and the version key is
            // skipped.
            if (auto section = machineKey->TryOpenChild(L"Personalities", RegAccess::Read))
                personalities = section->ValueNames();
            bool wanted = false;
            for (const auto& entry : AFilter) {
                for (const auto& present : personalities)
                    if (Text::SameText(entry, present)) wanted = true;
                if (wanted) break;
            }
            if (!wanted) continue;
        }

        // Constructing opens the per-user key and creates it when missing, so filtering first
        // avoids creating keys for rejected versions. An invalid installation is destroyed at the
        // end of this pass.
        auto installation = ACreate(versionKey);
        if (installation->Valid()) FList.push_back(std::move(installation));
    }
}
