// TfrmPrincipal: the uniGUI installation shown in the "Registro do uniGUI" group.
#include "wizard/FrmPrincipal.h"
#include "install/UniGuiInstallation.h"

// Shows the detected uniGUI entry in its group, with one image of each yes/no pair visible, and
// returns the detected folder. Without an entry the controls stay as they were.
std::wstring TfrmPrincipal::DetectUniGui() {
    const UniGuiInstallation::TDetection found = UniGuiInstallation::Detect();
    if (found.Entry) {
        const auto& entry = *found.Entry;
        grpRegisterUnigui->SetCaption(L"Registro do uniGUI - " + entry.CodeFileName);
        lbluniGUI->SetCaption(entry.DisplayName);
        lbluniGUI->SetHint(entry.DisplayName);
        FDisplayUniGui = entry.DisplayName;
        imgUniGuiWebYes->SetVisible(entry.WebPresent());
        imgUniGuiWebNo->SetVisible(!entry.WebPresent());
        imgUniGuiMobileYes->SetVisible(entry.MobilePresent());
        imgUniGuiMobileNo->SetVisible(!entry.MobilePresent());
    }
    // Taken from the image, so without an entry the flag follows the state it already had.
    FMobile = imgUniGuiMobileYes->Visible();
    return found.Folder;
}
