// TfrmPrincipal: the removal of earlier installations of the maker's packages from the version worked on.
#include "ide/BorRADToolInstallation.h"
#include "wizard/FrmPrincipal.h"
#include "wizard/OldInstallationRemoval.h"

void TfrmPrincipal::RemoveOldInstallations(TTipoInstalacao Kind) {
    for (const auto& fragment : OldInstallationRemoval::OldInstallationFragments(Kind))
        OldInstallationRemoval::RemoveByFragment(CurrentInstallation(), fragment, FPlatform);
}

void TfrmPrincipal::RemoveProductPaths() {
    OldInstallationRemoval::RemoveByFragment(CurrentInstallation(), OldInstallationRemoval::ProductFragment(FTipoInstalacao),
                                             FPlatform);
}
