/*
 * Narrows a set of install choices to the IDE and platform of one finding, runs the installation
 * with them and tells whether it completed.
 */
#include "doctor/RepairInstallation.h"

#include "ide/BorRADToolInstallation.h"
#include "ide/BorRADToolInstallations.h"
#include "install/InstallationRun.h"
#include "rtl/Exception.h"

// Base is a copy, so the caller's choices stay as they were. The finding's index must be valid
// here; RunRepairInstallation checks it first.
TInstallChoices RepairChoices(const TBorRADToolInstallations& Installations, const TDoctorFinding& Finding,
                              TInstallChoices Base) {
    Base.Versions = {{Finding.Installation, Installations.Installations(Finding.Installation).Release().DisplayName}};
    Base.Platform = Finding.Platform;
    Base.PlatformText = FindingPlatformName(Finding.Platform);
    return Base;
}

bool RunRepairInstallation(TInstallationRun& Run, TBorRADToolInstallations& Installations, const TDoctorFinding& Finding,
                           const TInstallChoices& Base) {
    if (Run.RunUnderWay()) throw Exception(L"an installation is under way");
    // The finding may be older than the collection, so its index is checked before RepairChoices
    // uses it.
    if (Finding.Installation < 0 || Finding.Installation >= Installations.Count())
        throw Exception(L"the IDE of the finding is no longer among those found");
    Run.RunInstallation(Installations, RepairChoices(Installations, Finding, Base));
    return Run.InstacaoConcluida();
}
