#include "install/UniGuiInstallation.h"

#include "common/QZGlobal.h"
#include "common/QZUtils.h"
#include "platform/FileSystem.h"
#include "platform/FolderPathCheck.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

namespace UniGuiInstallation {

const wchar_t* const UninstallKeyA =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{011A317D-1ED7-40A7-83A2-A786A95CB96F}_is1";
const wchar_t* const UninstallKeyB =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{54093376-1BF9-4995-96B6-BDBF0A48FB15}_is1";
const wchar_t* const UninstallKeyC =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{FE1C407F-7BE0-4E0C-A338-E37F00470A17}_is1";
const wchar_t* const DefaultBaseFolder = L"C:\\Program Files (x86)\\FMSoft\\Framework\\uniGUI";

namespace {

// The entry of one uninstall key, or nothing when the key does not open. The key is closed on return.
std::optional<TUninstallEntry> ReadEntry(const wchar_t* keyPath) {
    try {
        auto key = RegKey::TryOpen(HKEY_LOCAL_MACHINE, keyPath, RegAccess::Read);
        if (!key) return std::nullopt;
        auto text = [&](const wchar_t* name) {
            try {
                return key->ReadString(name);
            } catch (const Exception&) {
                return std::wstring();  // a value of another type reads as empty
            }
        };
        TUninstallEntry entry;
        entry.InstallLocation = text(L"InstallLocation");
        entry.CodeFileName = text(L"Inno Setup CodeFile: Name");
        entry.DisplayName = text(L"DisplayName");
        return entry;
    } catch (const Exception&) {
        return std::nullopt;  // a key that exists but cannot be opened counts as missing
    }
}

}  // namespace

bool TUninstallEntry::Complete() const {
    return Text::LowerCaseAscii(DisplayName).find(L"complete") != std::wstring::npos;
}
bool TUninstallEntry::WebPresent() const { return Complete() || !InstallLocation.empty(); }
bool TUninstallEntry::MobilePresent() const { return Complete(); }

TDetection Detect() {
    TDetection result;
    std::wstring location;
    for (const wchar_t* keyPath : {UninstallKeyA, UninstallKeyB, UninstallKeyC}) {
        // Key B is only a fallback for a key A that gave no location; key C always has the last word.
        if (keyPath == UninstallKeyB && !location.empty()) continue;
        if (auto entry = ReadEntry(keyPath)) {
            location = entry->InstallLocation;
            result.Entry = std::move(entry);
        }
    }

    const std::wstring base = location.empty() ? std::wstring(DefaultBaseFolder) : location + L"uniGUI";
    TStringList folders;
    TGlobal::GetListDiretorios(base, false, folders);
    TDateTime best = 0;
    for (const auto& folder : folders) {
        if (folder.find(L"uni-") == std::wstring::npos) continue;
        const TDateTime date = TGlobal::GetDataDir(folder);
        if (date > best) {
            best = date;
            result.Folder = folder + L"\\";
        }
    }
    return result;
}

bool FailsTheRun(TCopyOutcome outcome) {
    return outcome == TCopyOutcome::coRefused || outcome == TCopyOutcome::coDeleteFailed;
}

TCopyOutcome CopyTarvexFolder(const std::wstring& uniGuiFolderText, const std::wstring& rootFolderText,
                              const TLogLine& log) {
    log(L"");
    log(L"COPIANDO PASTAS...");
    // A blank uniGUI folder would make the destination a bare relative "tarvex", which can be the source.
    if (Text::Trim(uniGuiFolderText).empty()) {
        log(L"pasta do uniGUI não informada: a pasta tarvex não foi copiada.");
        return TCopyOutcome::coNoUniGuiFolder;
    }
    const std::wstring rootFolder = Text::IncludeTrailingPathDelimiter(rootFolderText);
    const std::wstring destination = Text::IncludeTrailingPathDelimiter(uniGuiFolderText) + L"tarvex";
    const std::wstring source = rootFolder + L"tarvex";
    // The old copy is deleted before the new one is made: a destination that overlaps the root folder would
    // take the product with it. The source lies in the root folder, so this covers it too.
    if (FolderPathCheck::Overlap(FileSystem::FullPathName(destination), FileSystem::FullPathName(rootFolder))) {
        log(L"falha: o destino " + destination + L" coincide com a pasta raiz " + rootFolder +
            L", está dentro dela ou a contém; a pasta tarvex não foi copiada.");
        return TCopyOutcome::coRefused;
    }
    if (FileSystem::DirectoryExists(destination)) {
        // Copying onto a copy that stayed would put the new one inside it (tarvex\tarvex).
        if (!TUtils::DelDir(destination) || FileSystem::DirectoryExists(destination)) {
            log(L"falha ao apagar a pasta " + destination + L": a pasta tarvex não foi copiada.");
            return TCopyOutcome::coDeleteFailed;
        }
    }
    if (TUtils::CopyDir(source, destination)) {
        log(L"copia da pasta tarvex efetuada com sucesso.");
        return TCopyOutcome::coCopied;
    }
    log(L"falha ao copiar a pasta de: " + source + L"\r\n" + L"para: " + destination);
    return TCopyOutcome::coCopyFailed;
}

}  // namespace UniGuiInstallation
