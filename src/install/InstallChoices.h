// What the user chose for an installation run, as a plain record: the Configuration page fills it from its
// controls, the command line from its switches, and the run (TInstallationRun) reads nothing else.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ide/IdeTypes.h"
#include "packaging/PackagingTypes.h"

// One ticked version: the installation it names (its index in the collection) and the name it is shown by.
struct TChosenVersion {
    int Installation = -1;
    std::wstring DisplayName;
};

struct TInstallChoices {
    // The root folder as typed or chosen (not trimmed; a path separator is appended when the paths are derived).
    std::wstring RootFolder;
    TTipoInstalacao Kind = TTipoInstalacao::None;
    // The platform as the platform box shows it (written into the log's header) and the entry it names: Win32,
    // Win64, or none when the text names neither entry.
    std::wstring PlatformText = L"Win32";
    std::optional<TBDSPlatform> Platform = bpWin32;
    // "Remover arquivos antigos do disco;": the fixed lists of earlier installations are purged.
    bool RemoveOld = true;
    // The uniGUI folder (uniGUI line): where the tarvex folder is copied, as typed or detected.
    std::wstring UniGuiFolder;
    // The detected uniGUI installation includes the mobile edition; handed to the package generator.
    bool Mobile = false;
    // The ticked versions, in the order of the version list.
    std::vector<TChosenVersion> Versions;
};

// What the Configuration page's checks refuse, in the order they are made.
enum class TChoiceField { cfVersions, cfRootFolder, cfPlatform };
struct TChoiceRefusal {
    TChoiceField Field;
    std::wstring Text;  // the message, shown with the caption "Erro." and an error icon
};
// Every check that fails, in order: no version ticked, a blank root folder, a blank platform text (blank:
// nothing but blanks). The uniGUI folder may be empty.
std::vector<TChoiceRefusal> CheckChoices(const TInstallChoices& Choices);
extern const wchar_t kChoiceRefusalCaption[];
