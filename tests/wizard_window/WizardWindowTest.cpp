// The wizard's main window on real windows under Xvfb, with simulated IDEs in the registry: start-up, the
// installation kind from config.ini, the pages' refusals, links, folder pickers, Cancel and closing.
#include <gtest/gtest.h>

#include "install/TargetPaths.h"
#include "rtl/DateTime.h"

#include <shlobj.h>

#include "BuildSettings.h"
#include "MessageBoxCloser.h"
#include "Screenshot.h"
#include "SimulatedIde.h"
#include "TestSupport.h"
#include "WizardHarness.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/UniqueHandle.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"
#include "ui/Application.h"
#include "install/UniGuiInstallation.h"

using namespace TestSupport;
using K = ui::TWizardButtonKind;

namespace {

// The PACOTE value decides the window's TipoInstalacao. Tests that need the uniGUI panel or its
// folder box start from UniGuiIni, the others from CloudIni. Some valid config.ini has to be there
// even when the kind does not matter, because without the file start-up shows a warning box and
// every count of recorded boxes would be off by one.
const char* const CloudIni = "[TIPO]\r\nPACOTE=Cloud\r\n";
const char* const UniGuiIni = "[TIPO]\r\nPACOTE=UniGui\r\n";

// Copying the items in display order lets a single EXPECT_EQ against a vector check count, text
// and order together, and a failure prints both lists. The two overloads differ only in the
// control they read.
std::vector<std::wstring> Lines(const ui::TCheckListBox& list) {
    std::vector<std::wstring> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Item(i));
    return lines;
}
std::vector<std::wstring> Lines(const ui::TListBox& list) {
    std::vector<std::wstring> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Item(i));
    return lines;
}

// Moves from Welcome to Configuration with the window's own Next.
void ToConfiguration(TfrmPrincipal& frm) {
    // This Next is refused while a Delphi IDE process is running. The ASSERT below leaves only
    // this helper when it fails: the calling test goes on with whatever page is showing.
    frm.Wizard->Button(K::bkNext)->Click();
    ASSERT_EQ(frm.wzPageConfiguration, frm.Wizard->ActivePage());
}

// Ticks the lines, picks the platform entry and moves on to the Installation page.
void ToInstallation(TfrmPrincipal& frm, std::initializer_list<int> ticked, int platform) {
    // The numbers in ticked are lines of the version list, not indexes into the installation
    // collection. At least one is needed, and platform must be a real entry (0 is Win32, 1 is
    // Win64), or the Configuration page refuses to move on. The folder box is left alone and
    // normally still holds the folder proposed at start-up.
    ToConfiguration(frm);
    for (int line : ticked) frm.chkDelphiVersion->SetChecked(line, true);
    frm.cmbPlatform->SetItemIndex(platform);
    frm.Wizard->Button(K::bkNext)->Click();
    ASSERT_EQ(frm.wzPageInstalation, frm.Wizard->ActivePage());
}

class WizardWindow : public ::testing::Test {
protected:
    // Google Test builds a new fixture for each test, so recorded boxes, shell calls and queued
    // answers never carry over. The harness is built before the test body's locals and destroyed
    // after them, so it outlives the window it opened.
    WizardHarness Harness;
};

}  // namespace

TEST_F(WizardWindow, ListsTheNamedVersionsInCollectionOrderAndStartsOnTheFirst) {
    // Start-up reads the registry and config.ini, so the simulated IDEs and the ini must exist
    // before Open. Being declared earlier, they also outlive the window, which is destroyed first.
    SimulatedIde d7(SimulatedIde::Delphi(7));
    SimulatedIde rio(SimulatedIde::Bds(20));
    ConfigIniBesideExecutable ini(CloudIni);
    auto frm = Harness.Open();

    // ASSERT rather than EXPECT, because the lines below dereference the collection and index into
    // it.
    ASSERT_NE(nullptr, frm->RadToolInstall());
    ASSERT_EQ(2, frm->RadToolInstall()->Count());
    EXPECT_EQ(L"d7", frm->RadToolInstall()->Installations(0).IDEVersionNumberStr());
    const std::vector<std::wstring> expected{L"Delphi 7", L"Delphi 10.3 Rio"};
    EXPECT_EQ(expected, Lines(*frm->chkDelphiVersion));
    ASSERT_EQ(2, frm->cmbDelphiVersion->Count());
    EXPECT_EQ(L"Delphi 7", frm->cmbDelphiVersion->Item(0));
    EXPECT_EQ(L"Delphi 10.3 Rio", frm->cmbDelphiVersion->Item(1));
    EXPECT_EQ(0, frm->cmbDelphiVersion->ItemIndex());
    EXPECT_EQ(L"Delphi 7", frm->cmbDelphiVersion->Text());
    // The combo box gets the same entries as the check list and starts on the first, but stays
    // hidden: the user chooses in the check list, where nothing is ticked at the start.
    EXPECT_FALSE(frm->cmbDelphiVersion->Visible());
    EXPECT_FALSE(frm->chkDelphiVersion->Checked(0));
    EXPECT_FALSE(frm->chkDelphiVersion->Checked(1));

    EXPECT_EQ(L"1.0.0.1", frm->lblVersion->Caption());
    // The folder proposed at start-up is the executable's own, with a trailing backslash. The
    // window's title is expected to be empty, as the last check shows.
    EXPECT_EQ(ExecutableFolder() + L"\\", frm->edtDiretorio->Text());
    EXPECT_TRUE(Harness.Dialogs->Boxes.empty());
    EXPECT_EQ(frm->wzPageWelcome, frm->Wizard->ActivePage());
    EXPECT_EQ(L"", frm->Caption());
}

// An installation without a display name stays in the collection but gets no line. From then on
// line numbers and installation indexes differ, and this test holds the window to converting
// between them.
TEST_F(WizardWindow, EveryLineNamesItsOwnInstallationWhenAnUnnamedOneComesFirst) {
    // tag "c6": no display name, found first; its dcc32.exe lets the start-up hook its compiler
    SimulatedIde builder(SimulatedIde::CppBuilder(6).WithTools({L"bcc32.exe", L"dcc32.exe"}));
    SimulatedIde rio(SimulatedIde::Bds(20));
    ConfigIniBesideExecutable ini(CloudIni);
    auto frm = Harness.Open();

    ASSERT_EQ(2, frm->RadToolInstall()->Count());
    EXPECT_EQ(L"c6", frm->RadToolInstall()->Installations(0).IDEVersionNumberStr());
    EXPECT_EQ(std::vector<std::wstring>{L"Delphi 10.3 Rio"}, Lines(*frm->chkDelphiVersion));
    EXPECT_EQ(1, frm->InstallationOfLine(0));
    EXPECT_EQ(1, frm->chkDelphiVersion->ItemData(0));
    // The page's choices name the installation, not the line's position.
    frm->chkDelphiVersion->SetChecked(0, true);
    const TInstallChoices choices = frm->ConfigurationChoices();
    ASSERT_EQ(1u, choices.Versions.size());
    EXPECT_EQ(1, choices.Versions[0].Installation);
    EXPECT_EQ(L"Delphi 10.3 Rio", choices.Versions[0].DisplayName);
}

// The registry gives "23.0" before "9.0": the collection keeps that order, the lines go from the oldest
// release to the newest, and each line still names its own installation everywhere.
TEST_F(WizardWindow, TheVersionListGoesFromTheOldestReleaseToTheNewestAndEachLineKeepsItsInstallation) {
    // The number given to Bds is the registry version, not the tag: 23 gives d29 and 9 gives d16.
    // Created here from newest to oldest, so the expected order cannot come from the order of
    // these declarations.
    SimulatedIde athens(SimulatedIde::Bds(23));
    SimulatedIde xe2(SimulatedIde::Bds(9));
    SimulatedIde d7(SimulatedIde::Delphi(7));
    ConfigIniBesideExecutable ini(CloudIni);
    auto frm = Harness.Open();

    const TBorRADToolInstallations& all = *frm->RadToolInstall();
    ASSERT_EQ(3, all.Count());
    // Looks up the position by tag instead of fixing numbers in the test, so the checks below rely
    // only on the one ordering premise asserted next. It gives -1 for a tag that is not in the
    // collection.
    auto indexOf = [&](const wchar_t* tag) {
        for (int i = 0; i < all.Count(); ++i)
            if (all.Installations(i).IDEVersionNumberStr() == tag) return i;
        return -1;
    };
    // The premise: the collection has Athens before XE2.
    ASSERT_LT(indexOf(L"d29"), indexOf(L"d16"));
    const std::vector<std::wstring> expected{L"Delphi 7", L"Delphi XE2", L"Delphi 12 Athens"};
    EXPECT_EQ(expected, Lines(*frm->chkDelphiVersion));
    const wchar_t* tags[] = {L"d7", L"d16", L"d29"};
    // Three views of the same line have to agree: the hidden combo box has the same text at the
    // same position, and both InstallationOfLine and the line's item data give the collection
    // index of that release.
    for (int line = 0; line < 3; ++line) {
        EXPECT_EQ(expected[static_cast<size_t>(line)], frm->cmbDelphiVersion->Item(line));
        EXPECT_EQ(indexOf(tags[line]), frm->InstallationOfLine(line));
        EXPECT_EQ(indexOf(tags[line]), frm->chkDelphiVersion->ItemData(line));
    }
    EXPECT_EQ(0, frm->cmbDelphiVersion->ItemIndex());

    // A ticked line names the installation whose paths the run derives.
    frm->edtDiretorio->SetText(L"C:\\Comp\\");
    frm->chkDelphiVersion->SetChecked(1, true);
    const TInstallChoices choices = frm->ConfigurationChoices();
    ASSERT_EQ(1u, choices.Versions.size());
    EXPECT_EQ(indexOf(L"d16"), choices.Versions[0].Installation);
    EXPECT_EQ(L"Delphi XE2", choices.Versions[0].DisplayName);
    const TVersionTarget target =
        DeriveTargetPaths(all.Installations(choices.Versions[0].Installation), choices.Versions[0], choices, DateTime::Now());
    EXPECT_EQ(L"C:\\Comp\\Lib\\Delphi\\LibD16", target.vDirLibrary);
    // ToInstallation adds ticks but clears none, so this one is taken back to leave the list as
    // start-up made it.
    frm->chkDelphiVersion->SetChecked(1, false);
    ToInstallation(*frm, {1, 2}, 0);
    // The info lines follow the version list, XE2 before Athens, although the collection holds the
    // two the other way round.
    const std::vector<std::wstring> info{L"Instalar : Delphi XE2 Win32", L"Instalar : Delphi 12 Athens Win32"};
    EXPECT_EQ(info, Lines(*frm->lbInfo));
}

// Each case opens its own window on its own config.ini and compares the kind, the folder caption,
// the uniGUI controls and the warning. The cases also fix that section, key and value are matched
// without regard to case.
TEST_F(WizardWindow, TheInstallationKindComesFromConfigIni) {
    // An Ini of nullopt means no file at all, which differs from a file without a usable value:
    // only the missing file gives the warning.
    struct Case {
        std::optional<std::string> Ini;
        TTipoInstalacao Kind;
        bool Warned;
        const wchar_t* Origem;
    };
    // An unknown value, an empty value and a missing section all lead to None in silence. The
    // folder caption carries a product suffix in square brackets for Cloud and UniGui, and none
    // for None.
    const Case cases[] = {
        {std::nullopt, TTipoInstalacao::None, true, L"Diretório raiz dos packages e sources"},
        {std::string("[TIPO]\r\nPACOTE=cloud\r\n"), TTipoInstalacao::Cloud, false,
         L"Diretório raiz dos packages e sources [CloudTarvex]"},
        {std::string("[tipo]\r\npacote=UNIGUI\r\n"), TTipoInstalacao::UniGui, false,
         L"Diretório raiz dos packages e sources [UniTarvex]"},
        {std::string("[TIPO]\r\nPACOTE=Delphi\r\n"), TTipoInstalacao::None, false, L"Diretório raiz dos packages e sources"},
        {std::string("[TIPO]\r\nPACOTE=\r\n"), TTipoInstalacao::None, false, L"Diretório raiz dos packages e sources"},
        {std::string("[OUTRO]\r\nPACOTE=Cloud\r\n"), TTipoInstalacao::None, false, L"Diretório raiz dos packages e sources"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Ini ? c.Ini->c_str() : "no config.ini");
        // A new harness for each case keeps the recorded boxes apart; with a shared one the
        // warning of the first case would still be there when the second expects an empty list.
        WizardHarness harness;
        ConfigIniBesideExecutable ini(c.Ini);
        auto frm = harness.Open();
        EXPECT_EQ(c.Kind, frm->TipoInstalacao());
        EXPECT_EQ(c.Origem, frm->lblOrigem->Caption());
        // The panel and the registration group follow the same condition: both are visible for
        // UniGui and hidden for Cloud and None.
        bool uniGui = c.Kind == TTipoInstalacao::UniGui;
        EXPECT_EQ(uniGui, frm->pnlUniGui->Visible());
        EXPECT_EQ(uniGui, frm->grpRegisterUnigui->Visible());
        if (c.Warned) {
            ASSERT_EQ(1u, harness.Dialogs->Boxes.size());
            EXPECT_EQ(L"Não foi localizado o arquivo config.ini no mesmo diretório do instalador, a instalação pode "
                      L"não ocorrer da forma correta.",
                      harness.Dialogs->Boxes[0].Text);
            EXPECT_EQ(L"Atenção", harness.Dialogs->Boxes[0].Caption);
            // The flags hold the icon alone, which means a single OK button since MB_OK is zero.
            // The cast to UINT gives both sides of the comparison the same unsigned type.
            EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), harness.Dialogs->Boxes[0].Flags);
        } else {
            EXPECT_TRUE(harness.Dialogs->Boxes.empty());
        }
    }
}

// The page is entered before Showing is asked. The test of the kinds, by contrast, asks Visible
// while the Welcome page is still the active one.
TEST_F(WizardWindow, TheUniGuiKindShowsItsPanelAndGroupWithTheNoMarks) {
    ConfigIniBesideExecutable ini(UniGuiIni);
    auto frm = Harness.Open();
    ToConfiguration(*frm);
    EXPECT_TRUE(frm->pnlUniGui->Showing());
    EXPECT_TRUE(frm->grpRegisterUnigui->Showing());
    EXPECT_EQ(L"Registro do uniGUI", frm->grpRegisterUnigui->Caption());
    EXPECT_EQ(L"Ex: C:\\Program Files (x86)\\FMSoft\\Framework\\uniGUI\\uni-XXX", frm->edtDirUnigui->TextHint());
    // Web and mobile each have a pair of pictures, a tick for yes and a cross for no, with one of
    // the pair visible at a time. Here both pairs stand at no.
    EXPECT_FALSE(frm->imgUniGuiWebYes->Visible());
    EXPECT_TRUE(frm->imgUniGuiWebNo->Showing());
    EXPECT_FALSE(frm->imgUniGuiMobileYes->Visible());
    EXPECT_TRUE(frm->imgUniGuiMobileNo->Showing());
    EXPECT_EQ(ui::TPictureKind::pkTick, frm->imgUniGuiWebYes->Picture());
    EXPECT_EQ(ui::TPictureKind::pkCross, frm->imgUniGuiMobileNo->Picture());
}

// The three checks do not stop at the first failure: one click on Next shows a box for the
// version, then the folder, then the platform. Each check moves the focus to its own control
// before its box appears, so the last one keeps it.
TEST_F(WizardWindow, ConfigurationRefusesThreeTimesInOrderAndLeavesTheFocusOnThePlatformBox) {
    SimulatedIde d7(SimulatedIde::Delphi(7));
    ConfigIniBesideExecutable ini(CloudIni);
    auto frm = Harness.Open();
    ToConfiguration(*frm);
    // Spaces alone count as no folder, yet the box must keep them: the check may trim a copy but
    // not write it back, as the comparison after the loop shows.
    frm->edtDiretorio->SetText(L"   ");
    frm->cmbPlatform->SetItemIndex(-1);
    std::vector<HWND> focusAtBox;
    // The focus is noted while each box is up. After the click only the last position is left, so
    // the first two could not be checked any more.
    Harness.Dialogs->OnShow = [&](const RecordedBox&) { focusAtBox.push_back(GetFocus()); };

    frm->Wizard->Button(K::bkNext)->Click();

    EXPECT_EQ(frm->wzPageConfiguration, frm->Wizard->ActivePage());
    ASSERT_EQ(3u, Harness.Dialogs->Boxes.size());
    const wchar_t* texts[] = {
        L"Para continuar escolha a versão do Delphi que deseja instalar.\r---\rTo continue choose the version of "
        L"Delphi that you want to install.",
        L"Diretório de instalação não informado.\r---\rDirectorie of intall not informed.",
        L"Plataforma de compilação não informada.\r---\rPlatform of compilation not informed."};
    const ui::TControl* focused[] = {frm->chkDelphiVersion, frm->edtDiretorio, frm->cmbPlatform};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(texts[i], Harness.Dialogs->Boxes[i].Text);
        EXPECT_EQ(L"Erro.", Harness.Dialogs->Boxes[i].Caption);
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), Harness.Dialogs->Boxes[i].Flags);
        HWND f = focusAtBox[i];
        // A control may pass the focus to a window inside it, such as the text field of a combo
        // box, so a child of the expected control counts as well.
        EXPECT_TRUE(f == focused[i]->Handle() || IsChild(focused[i]->Handle(), f)) << "box " << i;
    }
    EXPECT_TRUE(frm->cmbPlatform->Focused());
    EXPECT_EQ(L"   ", frm->edtDiretorio->Text());

    // One check failing alone: only its box.
    Harness.Dialogs->Boxes.clear();
    // Version and folder are now filled in and the platform is still at -1, so only the third text
    // may appear. The recorded boxes were cleared first, so the count starts from zero.
    frm->chkDelphiVersion->SetChecked(0, true);
    frm->edtDiretorio->SetText(L"C:\\Comp");
    frm->Wizard->Button(K::bkNext)->Click();
    ASSERT_EQ(1u, Harness.Dialogs->Boxes.size());
    EXPECT_EQ(texts[2], Harness.Dialogs->Boxes[0].Text);
    EXPECT_EQ(frm->wzPageConfiguration, frm->Wizard->ActivePage());

    // All good (the uniGUI box may stay empty): on to the Installation page.
    frm->cmbPlatform->SetItemIndex(0);
    frm->Wizard->Button(K::bkNext)->Click();
    EXPECT_EQ(frm->wzPageInstalation, frm->Wizard->ActivePage());
    // Still the one box from the click before: a Next that passes all checks shows nothing.
    EXPECT_EQ(1u, Harness.Dialogs->Boxes.size());
}

// Real message boxes: when the last one closes and the window is active again, the focus is back on the
// platform box, not on the window itself.
TEST_F(WizardWindow, AfterTheRealRefusalBoxesTheFocusIsOnThePlatformBox) {
    SimulatedIde d7(SimulatedIde::Delphi(7));
    ConfigIniBesideExecutable ini(CloudIni);
    // Switches the harness from recorded boxes to the system's own, which take the activation away
    // from the window and give it back on closing. The recorder cannot show that effect on the
    // focus.
    Harness.SystemMessageBoxes = true;
    auto frm = Harness.Open();
    ToConfiguration(*frm);
    frm->edtDiretorio->SetText(L"   ");
    frm->cmbPlatform->SetItemIndex(-1);
    // The window has to be the active one before the first box, otherwise there is no activation
    // to return to it when the last box closes.
    SetForegroundWindow(frm->Handle());
    // The closer must be at work before the click: a real message box is modal, so Click does not
    // return until all three have been closed. It goes by the caption, which the three refusals
    // share.
    MessageBoxCloser closer(L"Erro.");

    frm->Wizard->Button(K::bkNext)->Click();
    // Lets messages still waiting after the last box be handled, so that the focus is checked in
    // its settled state.
    PumpMessages(30);

    EXPECT_EQ(frm->wzPageConfiguration, frm->Wizard->ActivePage());
    const std::vector<std::wstring> texts = closer.Texts();
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ(L"Plataforma de compilação não informada.\r---\rPlatform of compilation not informed.",
              texts[2]);
    EXPECT_EQ(frm->Handle(), GetActiveWindow());
    EXPECT_TRUE(frm->cmbPlatform->Focused());
}

// Typing into the platform box cannot leave a text the run does not know: the box always shows one of its
// entries, and the platform and library folder the run derives follow what it shows.
TEST_F(WizardWindow, TypingIntoThePlatformBoxAlwaysLeavesOneOfItsEntriesChosen) {
    SimulatedIde rio(SimulatedIde::Bds(20));
    ConfigIniBesideExecutable ini(CloudIni);
    auto frm = Harness.Open();
    ToConfiguration(*frm);
    frm->edtDiretorio->SetText(L"C:\\Comp");
    // One entry typed exactly, one platform that is not offered, one entry in another case, and
    // blanks. The window is not reset between them, so each text is typed over the result of the
    // one before.
    for (const wchar_t* typed : {L"Win64", L"Linux64", L"win32", L"  "}) {
        SCOPED_TRACE(Text::ToUtf8(typed));
        frm->cmbPlatform->SetFocus();
        HWND field = GetFocus();  // the box itself, or the text field inside it when it has one
        // Selects whatever a text field holds, so that the typed characters replace it rather than
        // being added to it. The characters are sent, not posted, so each has been handled before
        // the next line runs.
        SendMessageW(field, EM_SETSEL, 0, -1);
        for (const wchar_t* c = typed; *c; ++c) SendMessageW(field, WM_CHAR, *c, 1);

        const int chosen = frm->cmbPlatform->ItemIndex();
        ASSERT_GE(chosen, 0);
        const std::wstring shown = frm->cmbPlatform->Text();
        EXPECT_EQ(frm->cmbPlatform->Item(chosen), shown);
        const TInstallChoices choices = frm->ConfigurationChoices();
        // The expectation comes from what the box shows, not from what was typed. The test
        // therefore does not prescribe which entry a given text leads to, only that text, platform
        // and folder agree.
        const bool win64 = shown == L"Win64";
        EXPECT_EQ(shown, choices.PlatformText);
        EXPECT_EQ(win64 ? bpWin64 : bpWin32, choices.Platform);
        // Rio is the only installation, so its index is 0. Its tag d26 gives LibD26, and Win64
        // adds x64 to the name. The root is given without a trailing backslash here, and the
        // derived path still has exactly one after it.
        const TVersionTarget target =
            DeriveTargetPaths(frm->RadToolInstall()->Installations(0), {0, L"Delphi 10.3 Rio"}, choices, DateTime::Now());
        EXPECT_EQ(win64 ? L"C:\\Comp\\Lib\\Delphi\\LibD26x64" : L"C:\\Comp\\Lib\\Delphi\\LibD26", target.vDirLibrary);
    }
}

// Next on the Welcome page does two things: it looks for uniGUI and it refuses while the IDE runs.
// The test shows that the refusal does not skip the detection, by looking at the folder box after
// each click.
TEST_F(WizardWindow, WelcomeRefusesWhileBdsRunsAndStillFillsTheUniGuiBox) {
    ConfigIniBesideExecutable ini(UniGuiIni);
    // uniGUI as its installer leaves it: the uninstall entry and one version folder under its location.
    ScopedRegistryKey keyA{HKEY_LOCAL_MACHINE, UniGuiInstallation::UninstallKeyA};
    ScopedRegistryKey keyB{HKEY_LOCAL_MACHINE, UniGuiInstallation::UninstallKeyB};
    ScopedRegistryKey keyC{HKEY_LOCAL_MACHINE, UniGuiInstallation::UninstallKeyC};
    TempFolder fmsoft(L"fmsoft");
    const std::wstring versionFolder = fmsoft / L"uniGUI\\uni-1.90.0.1501";
    TestSupport::CreateFolders(versionFolder);
    // Only the first of the three keys gets a location. From that folder the detection has to
    // reach the version folder below uniGUI and return it with a trailing backslash, which is the
    // value of detected.
    RegKey::Create(HKEY_LOCAL_MACHINE, UniGuiInstallation::UninstallKeyA).WriteString(L"InstallLocation", fmsoft.Path() + L"\\");
    const std::wstring detected = versionFolder + L"\\";
    // Each detection overwrites the box, so what it holds after a Next tells whether the detection ran.
    const std::wstring beforeDetection = L"C:\\antes\\";
    auto frm = Harness.Open();
    {
        // The block ends the program and removes its folder before the second Next, which has to
        // find no IDE running.
        TempFolder folder(L"bds");
        std::wstring bds = folder / L"BDS.EXE";
        // A harmless idle program is copied under the IDE's file name, so the check has a real
        // process to find without a Delphi on the machine. The name in capitals also covers
        // matching without regard to case.
        ASSERT_TRUE(CopyFileW(FixtureProgram(L"idle_process").c_str(), bds.c_str(), FALSE));
        RunningProgram ide(bds);

        frm->edtDirUnigui->SetText(beforeDetection);
        frm->Wizard->Button(K::bkNext)->Click();

        EXPECT_EQ(frm->wzPageWelcome, frm->Wizard->ActivePage());
        ASSERT_EQ(1u, Harness.Dialogs->Boxes.size());
        EXPECT_EQ(L"Feche a IDE do Delphi antes de continuar.\r---\rClose the IDE of Delphi beforing of continue.",
                  Harness.Dialogs->Boxes[0].Text);
        // The caption is checked twice: against the application's title, and against the literal
        // name that this title has in the test program.
        EXPECT_EQ(ui::ApplicationTitle(), Harness.Dialogs->Boxes[0].Caption);
        EXPECT_EQ(L"test_wizard_window", Harness.Dialogs->Boxes[0].Caption);
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), Harness.Dialogs->Boxes[0].Flags);
        EXPECT_EQ(detected, frm->edtDirUnigui->Text());
        // The program has to end before its folder is cleaned up, because Windows does not delete
        // the file of a running program.
        ide.Terminate();
    }
    // The IDE closed: Next moves on; an empty detection (the version folder is gone) empties the box.
    ASSERT_TRUE(RemoveDirectoryW(versionFolder.c_str()));
    frm->edtDirUnigui->SetText(beforeDetection);
    frm->Wizard->Button(K::bkNext)->Click();
    EXPECT_EQ(frm->wzPageConfiguration, frm->Wizard->ActivePage());
    EXPECT_EQ(1u, Harness.Dialogs->Boxes.size());
    // Finding nothing is a result too: the box is emptied instead of keeping the earlier text, and
    // no box tells the user, as the unchanged count above shows.
    EXPECT_EQ(L"", frm->edtDirUnigui->Text());
}

// The 64-bit IDE stops the wizard too, whether it runs as bin64\bds.exe or as bds64.exe.
TEST_F(WizardWindow, WelcomeRefusesWhileThe64BitIdeRuns) {
    ConfigIniBesideExecutable ini(CloudIni);
    auto frm = Harness.Open();
    for (const wchar_t* image : {L"bin64\\bds.exe", L"bin64\\bds64.exe"}) {
        SCOPED_TRACE(Text::ToUtf8(image));
        TempFolder folder(L"bds64");
        const std::wstring exe = folder / image;
        // CopyFileW does not create folders, so bin64 has to exist before the copy.
        ASSERT_TRUE(FileSystem::ForceDirectories(Text::ExtractFileDir(exe)));
        ASSERT_TRUE(CopyFileW(FixtureProgram(L"idle_process").c_str(), exe.c_str(), FALSE));
        // The same window and recorder serve both passes, so the check is for one box more than
        // before, not for a fixed number.
        const size_t before = Harness.Dialogs->Boxes.size();
        {
            RunningProgram ide(exe);
            frm->Wizard->Button(K::bkNext)->Click();
            EXPECT_EQ(frm->wzPageWelcome, frm->Wizard->ActivePage());
            ASSERT_EQ(before + 1, Harness.Dialogs->Boxes.size());
            EXPECT_EQ(L"Feche a IDE do Delphi antes de continuar.\r---\rClose the IDE of Delphi beforing of continue.",
                      Harness.Dialogs->Boxes.back().Text);
            ide.Terminate();
        }
    }
    // The refusal is not remembered: with both programs ended, the same window moves on at the
    // next click.
    frm->Wizard->Button(K::bkNext)->Click();
    EXPECT_EQ(frm->wzPageConfiguration, frm->Wizard->ActivePage());
}

// The page is entered twice with different choices, to show that the button caption and the info
// list are made anew on each entry and nothing is left over from the first.
TEST_F(WizardWindow, EnteringTheInstallationPageNamesTheRunButtonAndListsTheTickedVersions) {
    SimulatedIde d7(SimulatedIde::Delphi(7));
    SimulatedIde rio(SimulatedIde::Bds(20));
    ConfigIniBesideExecutable ini(CloudIni);
    auto frm = Harness.Open();
    ToInstallation(*frm, {0, 1}, 0);
    EXPECT_EQ(L"Instalar", frm->btnInstalar->Caption());
    const std::vector<std::wstring> expected{L"Instalar : Delphi 7 Win32", L"Instalar : Delphi 10.3 Rio Win32"};
    EXPECT_EQ(expected, Lines(*frm->lbInfo));

    // Back keeps the choices made on the Configuration page, so only the differences are set here:
    // Delphi 7 is unticked and the platform goes from Win32 to Win64. One line is then expected,
    // not three.
    frm->Wizard->Button(K::bkBack)->Click();
    frm->chkDelphiVersion->SetChecked(0, false);
    frm->cmbPlatform->SetItemIndex(1);
    frm->Wizard->Button(K::bkNext)->Click();
    ASSERT_EQ(frm->wzPageInstalation, frm->Wizard->ActivePage());
    EXPECT_EQ(L"Compilar", frm->btnInstalar->Caption());
    EXPECT_EQ(std::vector<std::wstring>{L"Instalar : Delphi 10.3 Rio Win64"}, Lines(*frm->lbInfo));
}

TEST_F(WizardWindow, TheRunIsStartedByTheRunButtonAndByNextWhichStays) {
    SimulatedIde d7(SimulatedIde::Delphi(7));
    ConfigIniBesideExecutable ini(CloudIni);
    int runs = 0;
    // Replaces the real installation with a counter, so the test sees that a run is started
    // without anything being compiled or registered.
    Harness.RunInstallationStandIn = [&](TfrmPrincipal&) { ++runs; };
    auto frm = Harness.Open();
    ToInstallation(*frm, {0}, 0);
    frm->btnInstalar->Click();
    EXPECT_EQ(1, runs);
    // On the Installation page Next acts as a second run button. The click must leave the page
    // active, since the run and not the button decides about moving on.
    frm->Wizard->Button(K::bkNext)->Click();
    EXPECT_EQ(2, runs);
    EXPECT_EQ(frm->wzPageInstalation, frm->Wizard->ActivePage());
}

TEST_F(WizardWindow, ViewLogDoesNothingBeforeARunAndLinksOpenTheirAddress) {
    SimulatedIde d7(SimulatedIde::Delphi(7));
    ConfigIniBesideExecutable ini(CloudIni);
    auto frm = Harness.Open();
    ToInstallation(*frm, {0}, 0);
    // No run has taken place, so there is no log to open, and the click must not reach the shell
    // at all.
    frm->btnVisualizarLog->Click();
    EXPECT_TRUE(Harness.Shell->Calls.empty());

    frm->lblSite->Click();
    frm->lbl5->Click();
    frm->lbl7->Click();
    // Calls are recorded in the order of the clicks, so index 0 belongs to lblSite, 1 to lbl5 and
    // 2 to lbl7. The targets are compared with BuildSettings, so a changed address needs no change
    // here.
    ASSERT_EQ(3u, Harness.Shell->Calls.size());
    EXPECT_EQ(BuildSettings::StoreWebAddress, Harness.Shell->Calls[0].Target);
    EXPECT_EQ(BuildSettings::WebSiteAddress, Harness.Shell->Calls[1].Target);
    EXPECT_EQ(BuildSettings::StoreWebAddress, Harness.Shell->Calls[2].Target);
    EXPECT_EQ(L"Site Tarvex Store", frm->lblSite->Hint());
}

TEST_F(WizardWindow, FolderPickersPutTheChosenFolderWithATrailingBackslashIntoTheirBox) {
    ConfigIniBesideExecutable ini(UniGuiIni);
    auto frm = Harness.Open();
    ToConfiguration(*frm);
    const UINT flags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_VALIDATE;

    // The answers are used up one for each picker opened. The nullopt at the end stands for a
    // picker the user cancels, after which the box must keep its text.
    Harness.Folders->Answers = {std::wstring(L"C:\\Comp"), std::wstring(L"D:\\"), std::nullopt};
    // Kept before the first click, because the picker's answer replaces it and the start folder of
    // the first call is checked only later.
    const std::wstring proposed = frm->edtDiretorio->Text();
    frm->btnSearch1->Click();
    EXPECT_EQ(L"C:\\Comp\\", frm->edtDiretorio->Text());
    frm->btnSearch1->Click();
    EXPECT_EQ(L"D:\\\\", frm->edtDiretorio->Text());
    frm->btnSearch1->Click();
    EXPECT_EQ(L"D:\\\\", frm->edtDiretorio->Text());
    ASSERT_EQ(3u, Harness.Folders->Calls.size());
    EXPECT_EQ(L"Selecione o diretório de instalação", Harness.Folders->Calls[0].Text);
    EXPECT_EQ(flags, Harness.Folders->Calls[0].Flags);
    EXPECT_EQ(frm->Handle(), Harness.Folders->Calls[0].Owner);
    // Each picker opens on the folder its box holds.
    EXPECT_EQ(proposed, Harness.Folders->Calls[0].StartFolder);
    EXPECT_EQ(L"C:\\Comp\\", Harness.Folders->Calls[1].StartFolder);
    EXPECT_EQ(L"D:\\\\", Harness.Folders->Calls[2].StartFolder);

    // Assigning replaces the list of answers, but the recorded calls go on counting: the uniGUI
    // picker is the fourth, at index 3.
    Harness.Folders->Answers = {std::wstring(L"C:\\FMSoft\\uni-1.90")};
    frm->edtDirUnigui->SetText(L"C:\\FMSoft\\");
    frm->btnSearch->Click();
    EXPECT_EQ(L"C:\\FMSoft\\", Harness.Folders->Calls[3].StartFolder);
    EXPECT_EQ(L"C:\\FMSoft\\uni-1.90\\", frm->edtDirUnigui->Text());
    EXPECT_EQ(L"Selecione o diretório onde unigui está instalado", Harness.Folders->Calls[3].Text);
    EXPECT_EQ(flags, Harness.Folders->Calls[3].Flags);
}

TEST_F(WizardWindow, CancelAsksAndClosesOnlyOnYesReleasingTheInstallations) {
    SimulatedIde d7(SimulatedIde::Delphi(7));
    ConfigIniBesideExecutable ini(CloudIni);
    auto frm = Harness.Open();
    // One answer for each click on Cancel: first No, then Yes.
    Harness.Dialogs->Answers = {IDNO, IDYES};

    frm->Wizard->Button(K::bkCancel)->Click();
    ASSERT_EQ(1u, Harness.Dialogs->Boxes.size());
    EXPECT_EQ(L"Deseja realmente cancelar a instalação?", Harness.Dialogs->Boxes[0].Text);
    EXPECT_EQ(L"Fechar", Harness.Dialogs->Boxes[0].Caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONQUESTION | MB_YESNO), Harness.Dialogs->Boxes[0].Flags);
    EXPECT_FALSE(frm->Closed());
    // After No the installations must still be there, since the wizard goes on using them. After
    // Yes they are released, while the window object itself lives on and can still be asked
    // whether it is closed.
    EXPECT_NE(nullptr, frm->RadToolInstall());

    frm->Wizard->Button(K::bkCancel)->Click();
    EXPECT_EQ(2u, Harness.Dialogs->Boxes.size());
    EXPECT_TRUE(frm->Closed());
    EXPECT_EQ(nullptr, frm->RadToolInstall());
}

// Finish has nothing left to cancel, so it closes at once. The close box on the Welcome page takes
// Cancel's way, with the same question. Each half opens its own window, because closing cannot be
// undone.
TEST_F(WizardWindow, FinishClosesWithoutAskingAndTheCloseBoxAsksWhereCancelDoes) {
    ConfigIniBesideExecutable ini(CloudIni);
    {
        auto frm = Harness.Open();
        // Jumps straight to the last page; going there by Next would need a ticked version and a
        // run.
        frm->Wizard->SetActivePage(frm->wzPageFinalization);
        EXPECT_FALSE(frm->Wizard->Button(K::bkBack)->Visible());
        // Back is taken away by hiding it, not by disabling it, so the two states are checked
        // separately.
        EXPECT_TRUE(frm->Wizard->Button(K::bkBack)->Enabled());
        EXPECT_FALSE(frm->Wizard->Button(K::bkCancel)->Visible());
        frm->Wizard->Button(K::bkFinish)->Click();
        EXPECT_TRUE(frm->Closed());
        EXPECT_EQ(nullptr, frm->RadToolInstall());
    }
    EXPECT_TRUE(Harness.Dialogs->Boxes.empty());
    {
        auto frm = Harness.Open();
        Harness.Dialogs->Answers = {IDYES};
        // This is the command a click on the close box sends. SendMessageW returns only after it
        // has been handled, so the question and the closing can be checked at once.
        SendMessageW(frm->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_EQ(1u, Harness.Dialogs->Boxes.size());
        EXPECT_EQ(L"Deseja realmente cancelar a instalação?", Harness.Dialogs->Boxes[0].Text);
        EXPECT_TRUE(frm->Closed());
        EXPECT_EQ(nullptr, frm->RadToolInstall());
    }
}

TEST_F(WizardWindow, ClosingIsRefusedDuringARunAndAllowedAfterIt) {
    SimulatedIde d7(SimulatedIde::Delphi(7));
    ConfigIniBesideExecutable ini(CloudIni);
    bool aliveDuringRun = false;
    Harness.RunInstallationStandIn = [&](TfrmPrincipal& frm) {
        TfrmPrincipal::TRunScope run(frm);
        // The user presses the close box while the run lets messages run.
        PostMessageW(frm.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        ui::ProcessMessages();
        // Reading the tag as well shows that the collection can still be used during the run, not
        // only that its pointer is not null.
        aliveDuringRun = !frm.Closed() && frm.RadToolInstall() != nullptr &&
                         frm.RadToolInstall()->Installations(0).IDEVersionNumberStr() == L"d7";
    };
    auto frm = Harness.Open();
    ToInstallation(*frm, {0}, 0);
    frm->btnInstalar->Click();
    EXPECT_TRUE(aliveDuringRun);
    EXPECT_FALSE(frm->RunUnderWay());
    // The refused close is not carried out later on.
    PumpMessages(50);
    EXPECT_FALSE(frm->Closed());
    ASSERT_NE(nullptr, frm->RadToolInstall());
    // The refusal asks nothing: it only puts its text into the progress label, so the run is not
    // held up by a box waiting for an answer.
    EXPECT_TRUE(Harness.Dialogs->Boxes.empty());
    EXPECT_EQ(TfrmPrincipal::CloseRefusedDuringRun, frm->lblProgresso->Caption());
    // After the run the close box asks Cancel's question, as on every page where Cancel is there.
    Harness.Dialogs->Answers = {IDYES};
    SendMessageW(frm->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(frm->Closed());
    EXPECT_EQ(nullptr, frm->RadToolInstall());
    EXPECT_EQ(1u, Harness.Dialogs->Boxes.size());
}

TEST_F(WizardWindow, AnErrorWhileHookingAnInstallationEndsStartUpButTheWindowOpens) {
    // Delphi 7 has to come first in the collection, so that one installation is hooked before the
    // second raises. The output callback shows afterwards how far the hooking got.
    SimulatedIde d7(SimulatedIde::Delphi(7));
    SimulatedIde rio(SimulatedIde::Bds(20).WithTools({}));  // no dcc32.exe: hooking it raises
    ConfigIniBesideExecutable ini(CloudIni);
    auto frm = Harness.Open();

    // Delphi 7 was hooked (its output goes to the log) before the error; Rio was tried and raised.
    ASSERT_EQ(2, frm->RadToolInstall()->Count());
    EXPECT_EQ(L"d7", frm->RadToolInstall()->Installations(0).IDEVersionNumberStr());
    EXPECT_TRUE(frm->RadToolInstall()->Installations(0).OutputCallback());
    EXPECT_FALSE(frm->RadToolInstall()->Installations(1).OutputCallback());
    ASSERT_EQ(1u, Harness.Dialogs->Boxes.size());
    EXPECT_EQ(L"dcc32.exe not found.", Harness.Dialogs->Boxes[0].Text);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONERROR), Harness.Dialogs->Boxes[0].Flags);
    // The error cuts start-up short: no versions are listed, the kind stays None although
    // config.ini says Cloud, and no folder is proposed. The version label is filled all the same,
    // and the window opens.
    EXPECT_EQ(0, frm->chkDelphiVersion->Count());
    EXPECT_EQ(TTipoInstalacao::None, frm->TipoInstalacao());
    EXPECT_EQ(L"", frm->edtDiretorio->Text());
    EXPECT_EQ(L"1.0.0.1", frm->lblVersion->Caption());
    EXPECT_TRUE(frm->Showing());
}

TEST_F(WizardWindow, ScreenshotsOfEveryPage) {
    SimulatedIde d7(SimulatedIde::Delphi(7));
    SimulatedIde rio(SimulatedIde::Bds(20));
    ConfigIniBesideExecutable ini(UniGuiIni);
    auto frm = Harness.Open();
    // A size above 1000 bytes is a rough sign that a picture was written. What it shows is not
    // compared, so the images are for looking at.
    auto shot = [&](const wchar_t* name) {
        std::wstring path = SaveWindowScreenshot(frm->Handle(), name);
        EXPECT_GT(FileSystem::ReadAllBytes(path).size(), 1000u) << Text::ToUtf8(path);
    };
    shot(L"wizard_1_welcome");
    frm->Wizard->Button(K::bkNext)->Click();
    frm->chkDelphiVersion->SetChecked(1, true);
    shot(L"wizard_2_configuration");
    frm->Wizard->Button(K::bkNext)->Click();
    ASSERT_EQ(frm->wzPageInstalation, frm->Wizard->ActivePage());
    frm->cmbDelphiVersion->SetItemIndex(1);
    frm->edtDiretorio->SetText(L"C:\\Comp\\");
    // No run takes place here. The info list, log, bar and step are filled by hand with what a run
    // might show, so the picture has realistic content.
    frm->lbInfo->Clear();
    for (const wchar_t* line : {L"Delphi 10.3 Rio Win32", L"Dir. Instalação  : C:\\Comp\\",
                                L"Dir. Bibliotecas : C:\\Comp\\Lib\\Delphi\\LibD26"})
        frm->lbInfo->Add(line);
    frm->mmoLog->AddLine(L"Caminho: C:\\Comp\\\r\nVersão do delphi: Delphi 10.3 Rio (1)");
    frm->mmoLog->AddLine(L"Removendo instalações antigas...");
    // Flushed before the capture, so the picture does not depend on when the log writes its lines
    // to the control.
    frm->mmoLog->Flush();
    frm->pbProgresso->SetMax(12);
    frm->pbProgresso->SetPosition(8);
    frm->lblProgresso->SetCaption(L"Delphi 10.3 Rio (2 de 2): Removendo instalações antigas...");
    shot(L"wizard_3_installation");
    // Moves on without the Next button, whose click on this page would start a run.
    frm->Wizard->SelectNextPage();
    shot(L"wizard_4_finalization");
    // The diagnosis page is not on the route that Next follows, so it is set directly. Of its two
    // sample findings one is ticked and one says it has no automatic correction.
    frm->Wizard->SetActivePage(frm->wzPageDiagnostico);
    frm->chkAchados->Add(L"Delphi 10.3 Rio (Win32): pacote registrado que não existe - C:\\Antigo\\TCloudTarvex250.bpl");
    frm->chkAchados->SetChecked(0, true);
    frm->chkAchados->Add(L"Delphi 10.3 Rio (Win32): PATH da IDE sem $(PATH) (sem correção automática) - PATH=C:\\Tools");
    frm->mmoDiagnostico->AddLine(L"DIAGNÓSTICO DOS PACOTES DA TARVEXON (C:\\Comp\\)");
    frm->mmoDiagnostico->Flush();
    shot(L"wizard_5_diagnosis");
}

// The step under way and the bar sit between the log and the buttons at every DPI: nothing of the
// Installation page overlaps, and everything stays inside the page.
TEST_F(WizardWindow, TheInstallationPageKeepsTheProgressApartFromTheLogAndTheButtonsAtEveryDpi) {
    SimulatedIde rio(SimulatedIde::Bds(20));
    ConfigIniBesideExecutable ini(CloudIni);
    auto frm = Harness.Open();
    ToInstallation(*frm, {0}, 0);
    frm->lblProgresso->SetCaption(L"Delphi 10.3 Rio (1 de 1): Compilando os pacotes...");
    frm->pbProgresso->SetMax(6);
    frm->pbProgresso->SetPosition(4);
    frm->btnDiagnosticoFalha->SetVisible(true);  // as after a failed run
    // These are scalings of 100, 125 and 150 percent. The same window goes through all three, so
    // the layout is also checked after changing from one to the next.
    for (const UINT dpi : {96u, 120u, 144u}) {
        SCOPED_TRACE(dpi);
        RECT suggested{0, 0, 1000, 800};
        // Windows passes the DPI twice in wParam, for x and y, and a suggested window rectangle in
        // lParam. The handler may read that rectangle, so it has to be a valid one and live
        // through the call.
        SendMessageW(frm->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        ASSERT_EQ(dpi, frm->CurrentDpi());
        // The names serve only the failure messages, which would otherwise show two indexes.
        const std::vector<std::pair<const char*, const ui::TControl*>> controls{
            {"info", frm->pnlInfoCompilador}, {"log", frm->mmoLog},           {"step", frm->lblProgresso},
            {"bar", frm->pbProgresso},        {"log button", frm->btnVisualizarLog}, {"run button", frm->btnInstalar},
            {"support button", frm->btnSuporte}, {"diagnosis button", frm->btnDiagnosticoFalha}};
        RECT page;
        GetClientRect(frm->wzPageInstalation->Handle(), &page);
        for (size_t i = 0; i < controls.size(); ++i) {
            const RECT a = controls[i].second->ClientBoundsInParent();
            EXPECT_TRUE(controls[i].second->Showing()) << controls[i].first;
            EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= page.right && a.bottom <= page.bottom) << controls[i].first;
            // Starting at i + 1 compares each pair once and never a control with itself: 28 pairs
            // for the eight controls.
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const RECT b = controls[j].second->ClientBoundsInParent();
                RECT both;
                // IntersectRect reports no overlap when rectangles merely share an edge, so
                // controls may touch.
                EXPECT_FALSE(IntersectRect(&both, &a, &b)) << controls[i].first << " and " << controls[j].first;
            }
        }
        // The step's text fits its label in the label's own font.
        const HWND step = frm->lblProgresso->Handle();
        const unique_hdc_window dc = GetWindowDc(step);
        ASSERT_TRUE(dc);
        // A window's DC starts with the system's default font, so the label's own has to be
        // selected before measuring, or the sizes would be those of another font. Being declared
        // after dc, the selection is undone before the DC is released.
        const unique_select_object font =
            SelectObjectScoped(dc.get().Dc, reinterpret_cast<HGDIOBJ>(SendMessageW(step, WM_GETFONT, 0, 0)));
        ASSERT_TRUE(font);
        SIZE text{};
        const std::wstring caption = frm->lblProgresso->Caption();
        GetTextExtentPoint32W(dc.get().Dc, caption.c_str(), static_cast<int>(caption.size()), &text);
        const RECT label = frm->lblProgresso->ClientBoundsInParent();
        EXPECT_LE(text.cy, label.bottom - label.top);
        EXPECT_LE(text.cx, label.right - label.left);
        if (dpi == 144) SaveWindowScreenshot(frm->Handle(), L"wizard_3_installation_144dpi");
    }
}

// A 1366x768 screen at 144 DPI with a taskbar leaves about 708 pixels of height, less than the window's 723:
// the window fits inside the work area, lower, and every page still lays out inside itself without overlaps,
// above the button bar. Where the work area has room, the window keeps its full size.
TEST_F(WizardWindow, AtHighDpiOnASmallScreenTheWindowFitsTheWorkAreaAndEveryPageStillLaysOut) {
    SimulatedIde d7(SimulatedIde::Delphi(7));
    ConfigIniBesideExecutable ini(UniGuiIni);  // the Configuration page with its uniGUI panel and group
    auto frm = Harness.Open();
    frm->lblProgresso->SetCaption(L"Delphi 7 (1 de 1): Compilando os pacotes...");
    RECT suggested{0, 0, 1300, 800};
    // The DPI is changed once, and the loop then places the same window in one area after another.
    // The roomy area comes last, so the window also has to grow back after having been made lower.
    SendMessageW(frm->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    ASSERT_EQ(144u, frm->CurrentDpi());
    struct Area {
        const char* Name;
        RECT Work;
    };
    // The screenshots come from the one as wide as the test's screen (a capture reaching past it is empty).
    const Area areas[] = {{"1366x768 with a taskbar", {0, 0, 1366, 708}},
                          {"1280x768 with a taskbar", {0, 0, 1280, 708}},
                          {"lower still, off the origin", {40, 30, 1406, 720}},
                          {"a roomy screen", {0, 0, 1920, 1040}}};
    for (const Area& area : areas) {
        SCOPED_TRACE(area.Name);
        frm->PlaceInWorkArea(area.Work);
        RECT window, client;
        GetWindowRect(frm->Handle(), &window);
        GetClientRect(frm->Handle(), &client);
        EXPECT_GE(window.left, area.Work.left);
        EXPECT_GE(window.top, area.Work.top);
        EXPECT_LE(window.right, area.Work.right);
        EXPECT_LE(window.bottom, area.Work.bottom);
        // The width never gives way: 818 at 96 DPI becomes 1227 at 144, and fits even the 1280
        // pixel area.
        EXPECT_EQ(MulDiv(818, 144, 96), client.right);
        const int fullHeight = MulDiv(459, 144, 96);
        // 459 at 96 DPI becomes 689 at 144, and the window's frame brings that to the 723 named
        // above. Areas 708 and 690 high are too low for it, so the client area has to shrink; 1040
        // leaves room for the full height.
        if (area.Work.bottom - area.Work.top >= fullHeight + (window.bottom - window.top - client.bottom))
            EXPECT_EQ(fullHeight, client.bottom);
        else
            EXPECT_LT(client.bottom, fullHeight);
        RECT bar;
        // The button bar is reached as the parent of a button. GetWindowRect gives screen
        // coordinates, and mapping the rectangle as two points brings it into the window's client
        // coordinates, where it can be compared with client and with the pages.
        GetWindowRect(GetParent(frm->Wizard->Button(K::bkCancel)->Handle()), &bar);
        MapWindowPoints(nullptr, frm->Handle(), reinterpret_cast<POINT*>(&bar), 2);
        EXPECT_LE(bar.bottom, client.bottom);
        std::vector<ui::TWizardPage*> pages = frm->Wizard->Pages();
        pages.push_back(frm->wzPageDiagnostico);  // off the route
        for (ui::TWizardPage* page : pages) {
            SCOPED_TRACE(Text::ToUtf8(page->Title()));
            frm->Wizard->SetActivePage(page);
            RECT area2;
            GetWindowRect(page->Handle(), &area2);
            MapWindowPoints(nullptr, frm->Handle(), reinterpret_cast<POINT*>(&area2), 2);
            EXPECT_LE(area2.bottom, bar.top);
            RECT inside;
            GetClientRect(page->Handle(), &inside);
            std::vector<const ui::TControl*> shown;
            // Only controls showing on the active page are collected, since hidden ones may share
            // a place with others. The page therefore has to be made active first.
            for (const auto& c : page->Controls())
                if (c->Showing()) shown.push_back(c.get());
            for (size_t i = 0; i < shown.size(); ++i) {
                const RECT a = shown[i]->ClientBoundsInParent();
                EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= inside.right && a.bottom <= inside.bottom)
                    << i << ": " << a.left << "," << a.top << "," << a.right << "," << a.bottom;
                for (size_t j = i + 1; j < shown.size(); ++j) {
                    // The layout puts the note one pixel into the check box's 22 pixels, below its text.
                    if (shown[i] == frm->ckbRemoverArquivosAntigos && shown[j] == frm->lbl12) continue;
                    const RECT b = shown[j]->ClientBoundsInParent();
                    RECT both;
                    EXPECT_FALSE(IntersectRect(&both, &a, &b)) << i << " and " << j;
                }
            }
            if (area.Work.right == 1280) {
                std::wstring name = L"wizard_small_screen_144dpi_" +
                                    (page == frm->wzPageDiagnostico ? std::wstring(L"diagnosis")
                                                                    : std::to_wstring(frm->Wizard->ActivePageIndex() + 1));
                SaveWindowScreenshot(frm->Handle(), name.c_str());
            }
        }
    }
}

// A root folder of 210 characters: the info list's path lines end in a path ellipsis, and the tool-tip shows
// the line under the mouse whole; lines that fit are shown as they are and have no tool-tip.
TEST_F(WizardWindow, LongPathsInTheInfoListEndInAPathEllipsisWithTheWholeLineInTheToolTip) {
    SimulatedIde rio(SimulatedIde::Bds(20));
    ConfigIniBesideExecutable ini(CloudIni);
    auto frm = Harness.Open();
    ToInstallation(*frm, {0}, 0);
    std::wstring root = L"C:\\";
    while (root.size() + 24 < 200) root += L"Componentes da Tarvexon\\";  // 24 characters each
    root += std::wstring(209 - root.size(), L'x') + L"\\";
    ASSERT_EQ(210u, root.size());
    // The run's info lines for that root folder.
    frm->lbInfo->Clear();
    for (const std::wstring& line : {std::wstring(L"Delphi 10.3 Rio Win32"), L"Dir. Instalação  : " + root,
                                     L"Dir. Bibliotecas : " + root + L"Lib\\Delphi\\LibD26"})
        frm->lbInfo->Add(line);
    ASSERT_EQ(3, frm->lbInfo->Count());
    const std::wstring folderLine = L"Dir. Instalação  : " + root;
    ASSERT_EQ(folderLine, frm->lbInfo->Item(1));
    // Item gives the text as added and ShownText the text as drawn. For a line that fits, the two
    // are equal.
    EXPECT_EQ(frm->lbInfo->Item(0), frm->lbInfo->ShownText(0));
    const std::wstring shownFolder = frm->lbInfo->ShownText(1);
    const std::wstring shownLibrary = frm->lbInfo->ShownText(2);
    for (const std::wstring* shown : {&shownFolder, &shownLibrary}) {
        SCOPED_TRACE(Text::ToUtf8(*shown));
        // The whole lines have 229 and 246 characters, so staying below 120 means they were really
        // cut. The exact length depends on the font and is not fixed here.
        EXPECT_LT(shown->size(), 120u);
        EXPECT_NE(std::wstring::npos, shown->find(L"..."));
    }
    EXPECT_EQ(0u, shownFolder.find(L"Dir. Instalação  : C:\\Componentes"));
    // A path ellipsis cuts in the middle and keeps the end after the last backslash. The folder
    // line ends in a backslash and so keeps just that, while the library line keeps LibD26. The
    // label and the start of the path must survive in both.
    EXPECT_EQ(L'\\', shownFolder.back());
    EXPECT_EQ(0u, shownLibrary.find(L"Dir. Bibliotecas : C:\\Componentes"));
    EXPECT_TRUE(shownLibrary.ends_with(L"...\\LibD26")) << Text::ToUtf8(shownLibrary);

    // The list gives the line's rectangle in client coordinates, the same that WM_MOUSEMOVE
    // carries, so the middle of the line can be used as it is. The message is sent, so the hint is
    // already up to date when it is read.
    auto hover = [&](int line) {
        RECT r{};
        SendMessageW(frm->lbInfo->Handle(), LB_GETITEMRECT, line, reinterpret_cast<LPARAM>(&r));
        SendMessageW(frm->lbInfo->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2));
        return frm->lbInfo->Hint();
    };
    EXPECT_EQ(folderLine, hover(1));
    EXPECT_EQ(frm->lbInfo->Item(2), hover(2));
    // Asked last on purpose: the hint still holds the library line from the call before, so an
    // empty one shows that moving to a line that fits clears it.
    EXPECT_EQ(L"", hover(0));
    SaveWindowScreenshot(frm->Handle(), L"wizard_3_installation_long_root");
}
