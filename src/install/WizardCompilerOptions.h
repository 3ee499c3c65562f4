// The options every compile of the wizard runs with: the one place they are made. The wizard's handler on the
// compiler tool puts them in place right before the compiler starts, so the list the tool prepared from its
// defaults and the package's project settings is not what the compiler gets.
#pragma once
#include <string>

#include "ide/IdeTypes.h"

class TBorlandCommandLineTool;
class TBorRADToolInstallation;

// Replaces the tool's options with: --no-config (when the installation supports it), -B -$O- -$W+ -$Y- -M -Q -H-
// -W- -DRELEASE, unit search paths (the IDE's library folder, its library search path, the library output
// folder), include and resource paths (the search path), the three output folders (the library output folder),
// and the unit scope names of the installation's release, when it has any. Path lists go through the tool's
// AddPathOption.
void FillWizardCompilerOptions(TBorlandCommandLineTool& Tool, const TBorRADToolInstallation& Installation,
                               TBDSPlatform Platform, const std::wstring& LibraryFolder);
