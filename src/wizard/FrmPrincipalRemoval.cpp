// TfrmPrincipal: the removal of earlier installations of the maker's packages from the version worked on.
#include "ide/BorRADToolInstallation.h"
#include "ui/Application.h"
#include "wizard/FrmPrincipal.h"
#include "wizard/OldInstallationRemoval.h"

void TfrmPrincipal::RemoveOldInstallations(TTipoInstalacao Kind) {
    // Each fragment reads and writes three path lists and the package registrations: the window answers
    // between them, as it does between log lines.
    for (const auto& fragment : OldInstallationRemoval::OldInstallationFragments(Kind)) {
        OldInstallationRemoval::RemoveByFragment(CurrentInstallation(), fragment, FPlatform);
        ui::ProcessMessages();
    }
}

void TfrmPrincipal::RemoveProductPaths() {
    OldInstallationRemoval::RemoveByFragment(CurrentInstallation(), OldInstallationRemoval::ProductFragment(FTipoInstalacao),
                                             FPlatform);
}
