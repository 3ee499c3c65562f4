// One thing the diagnosis found that keeps the maker's packages from loading in an IDE, with what its fix does.
#pragma once
#include <string>
#include <vector>

#include "ide/IdeTypes.h"

enum class TFindingKind {
    fkDeadPackageEntry,       // a package list entry whose file does not exist
    fkWrongBitness,           // a package list entry whose file is built for the other IDE's bitness
    fkDuplicatePackage,       // a second copy of a package binary (.bpl, .dcp) where the IDE may load it
    fkDeadPathEntry,          // a library, browsing or debug path entry naming a folder that does not exist
    fkDisabledPackage,        // a registered package that is also in a disabled list
    fkPathOverrideWithoutPath,  // the IDE's own PATH setting drops the PATH it inherits
    fkPathTooLong,            // the PATH the IDE gets is longer than the IDE handles well
    fkIdeUpdated,             // the IDE was updated since the packages were installed into it
};

enum class TFixKind {
    fxNone,             // advice only
    fxRemoveEntry,      // delete the package list entry (and its disabled twin)
    fxMoveFile,         // move the copy into the fix's undo folder
    fxEnablePackage,    // delete the disabled list entry
    fxRemovePathEntry,  // remove the entry from the path list (every store of it)
    fxReinstall,        // run the installation of that IDE version and platform again ("reparar")
};

struct TDoctorFinding {
    TFindingKind Kind = TFindingKind::fkDeadPackageEntry;
    TFixKind Fix = TFixKind::fxNone;
    // The installation: its index in the collection, version tag and name.
    int Installation = -1;
    std::wstring IdeTag;
    std::wstring IdeName;
    // The platform concerned: the IDE whose lists hold the entry (bpWin32: the 32-bit IDE, bpWin64: the 64-bit
    // IDE), or the platform of a path list or an installation.
    TBDSPlatform Platform = bpWin32;
    // Where: the registry section ("Known Packages x64"), the path list ("Search Path"), the folder of a copy.
    std::wstring Where;
    // What: the entry as stored, the file of a copy, the path entry as stored.
    std::wstring Subject;
    // The file the entry names, expanded (package list entries); for a copy, the registered file it duplicates.
    std::wstring File;
    // The message, in Portuguese and in English.
    std::wstring TextPt;
    std::wstring TextEn;

    // The message as the wizard shows its messages: the Portuguese text, a line "---", the English text.
    std::wstring Message() const;
    // The finding's kind as the report names it ("dead-package-entry").
    std::wstring Code() const;
    // One line for a list of findings, in Portuguese: the IDE and platform, what kind of fault, and its subject.
    std::wstring Summary() const;
    bool Fixable() const { return Fix != TFixKind::fxNone; }
};

// The short name of the IDE a platform's packages are loaded by: "Win32" or "Win64".
std::wstring FindingPlatformName(TBDSPlatform Platform);
