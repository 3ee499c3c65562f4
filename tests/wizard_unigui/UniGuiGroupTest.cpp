// The uniGUI detection as the window shows it: Next on the Welcome page fills the uniGUI folder box and
// the group "Registro do uniGUI" with the uninstall entry's texts and the web and mobile marks.
#include <gtest/gtest.h>

#include "Screenshot.h"
#include "TestSupport.h"
#include "WizardHarness.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "install/UniGuiInstallation.h"

using namespace TestSupport;
using K = ui::TWizardButtonKind;
namespace U = UniGuiInstallation;

namespace {

struct UniGuiWindow : ::testing::Test {
    ScopedRegistryKey keyA{HKEY_LOCAL_MACHINE, U::UninstallKeyA};
    ScopedRegistryKey keyB{HKEY_LOCAL_MACHINE, U::UninstallKeyB};
    ScopedRegistryKey keyC{HKEY_LOCAL_MACHINE, U::UninstallKeyC};
    ConfigIniBesideExecutable ini{std::string("[TIPO]\r\nPACOTE=UniGui\r\n")};
    WizardHarness harness;

    std::unique_ptr<TfrmPrincipal> OpenAndLeaveWelcome() {
        auto frm = harness.Open();
        frm->Wizard->Button(K::bkNext)->Click();
        EXPECT_EQ(frm->wzPageConfiguration, frm->Wizard->ActivePage());
        return frm;
    }
    // Exactly one mark of each pair is shown.
    static void ExpectMarks(const TfrmPrincipal& frm, bool web, bool mobile) {
        EXPECT_EQ(web, frm.imgUniGuiWebYes->Visible());
        EXPECT_EQ(!web, frm.imgUniGuiWebNo->Visible());
        EXPECT_EQ(mobile, frm.imgUniGuiMobileYes->Visible());
        EXPECT_EQ(!mobile, frm.imgUniGuiMobileNo->Visible());
        EXPECT_EQ(mobile, frm.Mobile());
    }
};

}  // namespace

TEST_F(UniGuiWindow, ACompleteEditionShowsBothMarksAndProposesTheNewestVersionFolder) {
    TempFolder fmsoft(L"fmsoft");
    TestSupport::CreateFolders(fmsoft / L"uniGUI\\uni-1.95.0.1580");
    RegKey key = RegKey::Create(HKEY_LOCAL_MACHINE, U::UninstallKeyB);
    key.WriteString(L"InstallLocation", fmsoft.Path() + L"\\");
    key.WriteString(L"Inno Setup CodeFile: Name", L"uniGUI Complete - Professional");
    key.WriteString(L"DisplayName", L"FMSoft uniGUI Complete - Professional Edition");

    auto frm = OpenAndLeaveWelcome();
    EXPECT_EQ(fmsoft / L"uniGUI\\uni-1.95.0.1580\\", frm->edtDirUnigui->Text());
    EXPECT_EQ(L"Registro do uniGUI - uniGUI Complete - Professional", frm->grpRegisterUnigui->Caption());
    EXPECT_EQ(L"FMSoft uniGUI Complete - Professional Edition", frm->lbluniGUI->Caption());
    EXPECT_EQ(L"FMSoft uniGUI Complete - Professional Edition", frm->DisplayUniGui());
    ExpectMarks(*frm, true, true);
}

TEST_F(UniGuiWindow, AWebEditionShowsTheWebMarkOnly) {
    TempFolder fmsoft(L"fmsoft");
    RegKey key = RegKey::Create(HKEY_LOCAL_MACHINE, U::UninstallKeyA);
    key.WriteString(L"InstallLocation", fmsoft.Path() + L"\\");
    key.WriteString(L"DisplayName", L"FMSoft uniGUI Professional");
    auto frm = OpenAndLeaveWelcome();
    ExpectMarks(*frm, true, false);
    EXPECT_EQ(L"Registro do uniGUI - ", frm->grpRegisterUnigui->Caption());  // the name value is missing
    EXPECT_EQ(L"", frm->edtDirUnigui->Text());  // no uniGUI folder under the location
}

TEST_F(UniGuiWindow, WithoutUninstallEntryTheGroupKeepsItsFormTextsAndTheBoxIsEmptied) {
    auto frm = OpenAndLeaveWelcome();
    frm->edtDirUnigui->SetText(L"C:\\escolhida\\");
    frm->Wizard->Button(K::bkBack)->Click();
    frm->Wizard->Button(K::bkNext)->Click();
    EXPECT_EQ(L"", frm->edtDirUnigui->Text());
    EXPECT_EQ(L"Registro do uniGUI", frm->grpRegisterUnigui->Caption());
    EXPECT_EQ(L"FMSoft uniGUI", frm->lbluniGUI->Caption());
    ExpectMarks(*frm, false, false);
}

TEST_F(UniGuiWindow, ALongDisplayNameStaysInsideTheGroupAndIsShownWholeAsATip) {
    const std::wstring name = L"FMSoft uniGUI Complete - Professional Edition 1.90.0.1500";
    RegKey key = RegKey::Create(HKEY_LOCAL_MACHINE, U::UninstallKeyC);
    key.WriteString(L"DisplayName", name);
    auto frm = OpenAndLeaveWelcome();
    EXPECT_EQ(name, frm->lbluniGUI->Caption());
    EXPECT_EQ(name, frm->lbluniGUI->Hint());
    RECT label = frm->lbluniGUI->ClientBoundsInParent();
    RECT group;
    GetClientRect(frm->grpRegisterUnigui->Handle(), &group);
    // The group's frame runs a few pixels inside its client area; the text ends (in "...") before it.
    EXPECT_LE(label.right, group.right - frm->grpRegisterUnigui->Scale(4)) << "label " << label.left << ".." << label.right
                                                                           << ", group " << group.right;
    // For review: the Configuration page with the long name.
    SaveWindowScreenshot(frm->Handle(), L"wizard_unigui_long_name");
}
