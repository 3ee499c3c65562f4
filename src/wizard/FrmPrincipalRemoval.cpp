// TfrmPrincipal: the removal of earlier installations of the maker's packages from the version worked on.
#include "ide/BorRADToolInstallation.h"
#include "platform/MessageWait.h"
#include "wizard/FrmPrincipal.h"
#include "wizard/OldInstallationRemoval.h"

void TfrmPrincipal::RemoveOldInstallations(TTipoInstalacao Kind) {
    // All fragments in one pass over the three path lists and the package registrations (EnvOptions.proj may be
    // large), off the window's thread, which keeps answering meanwhile.
    TBorRADToolInstallation& installation = CurrentInstallation();
    MessageWait::RunWhilePumping([&] {
        OldInstallationRemoval::RemoveByFragments(installation, OldInstallationRemoval::OldInstallationFragments(Kind),
                                                  FPlatform);
    });
}

void TfrmPrincipal::RemoveProductPaths() {
    TBorRADToolInstallation& installation = CurrentInstallation();
    MessageWait::RunWhilePumping([&] {
        OldInstallationRemoval::RemoveByFragment(installation, OldInstallationRemoval::ProductFragment(FTipoInstalacao),
                                                 FPlatform);
    });
}
