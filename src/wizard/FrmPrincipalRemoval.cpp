// TfrmPrincipal: the removal of earlier installations of the maker's packages from the version worked on.
#include "ide/BorRADToolInstallation.h"
#include "platform/MessageWait.h"
#include "wizard/FrmPrincipal.h"
#include "wizard/OldInstallationRemoval.h"

void TfrmPrincipal::RemoveOldInstallations(TTipoInstalacao Kind) {
    // Each fragment reads and writes three path lists and the package registrations (EnvOptions.proj may be
    // large): the work runs off the window's thread, which keeps answering meanwhile.
    TBorRADToolInstallation& installation = CurrentInstallation();
    MessageWait::RunWhilePumping([&] {
        for (const auto& fragment : OldInstallationRemoval::OldInstallationFragments(Kind))
            OldInstallationRemoval::RemoveByFragment(installation, fragment, FPlatform);
    });
}

void TfrmPrincipal::RemoveProductPaths() {
    TBorRADToolInstallation& installation = CurrentInstallation();
    MessageWait::RunWhilePumping([&] {
        OldInstallationRemoval::RemoveByFragment(installation, OldInstallationRemoval::ProductFragment(FTipoInstalacao),
                                                 FPlatform);
    });
}
