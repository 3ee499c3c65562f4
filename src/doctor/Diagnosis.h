// The diagnosis: for every IDE installation found, and for both the 32-bit IDE's and the 64-bit IDE's package
// lists, what keeps the maker's packages from loading. Only the maker's packages and path entries are looked
// at, recognised by the product line's name fragments as the removal of earlier installations recognises them
// (MakerPackageNames). Nothing is changed; TDoctorRepair applies the fixes.
#pragma once
#include <string>
#include <vector>

#include "doctor/DoctorFinding.h"
#include "packaging/PackagingTypes.h"

class TBorRADToolInstallations;
class TBorRADToolInstallation;

// Above this many characters the PATH an IDE gets is reported: 8191 is the longest command line cmd.exe takes,
// and the IDE's tools set their PATH through it (rsvars.bat's "@SET PATH=...;%PATH%", build events, the
// MSBuild Exec task), which then fail with "The input line is too long"; package folders at the end of such a
// PATH are also the first ones lost when a tool cuts it.
constexpr size_t kIdePathLengthLimit = 8191;

struct TDiagnosisRequest {
    // The product line whose packages are looked at (its fragments; None: those of both lines).
    TTipoInstalacao Kind = TTipoInstalacao::None;
    // The product's root folder (its Lib folder holds what each installation recorded of the IDE).
    std::wstring RootFolder;
};

class TDiagnosis {
public:
    TDiagnosis() = delete;

    // Every finding, installation by installation in collection order, the 32-bit IDE before the 64-bit one.
    // A check that cannot read what it needs (an unreadable file, a broken EnvOptions.proj) is left out for that
    // installation, never taken for a finding.
    static std::vector<TDoctorFinding> Run(TBorRADToolInstallations& Installations, const TDiagnosisRequest& Request);
    // The findings of one installation (its index in the collection is Index).
    static std::vector<TDoctorFinding> RunFor(TBorRADToolInstallation& Installation, int Index,
                                              const TDiagnosisRequest& Request);
};

// The installation's name for messages: the release's name ("Delphi 10.3 Rio"), else the IDE's name and version.
std::wstring DoctorIdeName(const TBorRADToolInstallation& Installation);
