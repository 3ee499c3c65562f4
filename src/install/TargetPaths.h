// The paths of one ticked version of a run: a pure function of the installation and the user's choices (and
// the moment, which names the log file). Nothing is created on disk here.
#pragma once
#include <string>

#include "ide/IdeTypes.h"
#include "install/InstallChoices.h"
#include "rtl/DateTime.h"

class TBorRADToolInstallation;

struct TVersionTarget {
    // The installation worked on (its index in the collection; -1 before the first version) and its name.
    int vVersion = -1;
    std::wstring DisplayName;
    // The number after the tag's letter: "d7" -> 7, "d26" -> 26.
    int vVersionNumber = 0;
    // The root folder with a trailing path separator, its Packages folder (with one), the library output folder
    // of the platform (without one) and the version's log file.
    std::wstring vDirRoot;
    std::wstring vDirPackage;
    std::wstring vDirLibrary;
    std::wstring vLogGenerator;
    TBDSPlatform FPlatform = bpWin32;
};

// root\Packages\, root\Log\<DDMMYYYYhhmmss>.log and root\Lib\Delphi\Lib<TAG> (Win32) or ...Lib<TAG>x64 (Win64).
// With no platform entry chosen, the platform and library folder stay those of Previous. A tag whose second
// and third characters are not a number raises the conversion error.
TVersionTarget DeriveTargetPaths(const TBorRADToolInstallation& Installation, const TChosenVersion& Version,
                                 const TInstallChoices& Choices, TDateTime Now, const TVersionTarget& Previous = {});
