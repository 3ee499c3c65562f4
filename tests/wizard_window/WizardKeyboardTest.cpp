// The wizard's main window driven by keys as the user presses them (SendInput): Escape, Enter, Tab and
// Shift+Tab, the run button's accelerator, Alt+F4 and the close box, and where the focus goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "KeyboardInput.h"
#include "MessageBoxCloser.h"
#include "SimulatedIde.h"
#include "TestSupport.h"
#include "WizardHarness.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"
#include "ui/Application.h"

using namespace TestSupport;
using K = ui::TWizardButtonKind;

namespace {

const char* const CloudIni = "[TIPO]\r\nPACOTE=Cloud\r\n";
const wchar_t* const CancelQuestion = L"Deseja realmente cancelar a instalação?";

// The control that has the focus, or one whose window holds it (the text field of a combo box).
bool HasFocus(const ui::TControl& control) { return control.Focused(); }

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

bool ShowsDefaultFrame(const ui::TButton& button) {
    return (GetWindowLongPtrW(button.Handle(), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

class WizardKeyboard : public ::testing::Test {
protected:
    // Opens the window in front, as the user sees it, on a machine with Delphi 7.
    std::unique_ptr<TfrmPrincipal> Open() {
        auto frm = Harness.Open();
        SetForegroundWindow(frm->Handle());
        RunWindowMessages(30);
        EXPECT_EQ(frm->Handle(), GetForegroundWindow());
        return frm;
    }
    // Welcome -> Configuration -> Installation with Delphi 7 ticked, by Enter.
    void ToInstallationByKeys(TfrmPrincipal& frm) {
        PressKey(VK_RETURN);
        ASSERT_EQ(frm.wzPageConfiguration, frm.Wizard->ActivePage());
        frm.chkDelphiVersion->SetChecked(0, true);
        PressKey(VK_RETURN);
        ASSERT_EQ(frm.wzPageInstalation, frm.Wizard->ActivePage());
    }

    SimulatedIde D7{SimulatedIde::Delphi(7)};
    ConfigIniBesideExecutable Ini{CloudIni};
    WizardHarness Harness;
};

}  // namespace

// Escape anywhere is Cancel with its question, and nothing else: in the log box it used to close the page's
// window, leaving the Installation page empty.
TEST_F(WizardKeyboard, EscapeInAnyControlAsksCancelsQuestionAndChangesNothingElse) {
    int runs = 0;
    Harness.RunInstallationStandIn = [&](TfrmPrincipal&) { ++runs; };
    auto frm = Open();
    ToInstallationByKeys(*frm);
    const std::vector<std::pair<const char*, ui::TControl*>> installation{
        {"log box", frm->mmoLog}, {"info list", frm->lbInfo}, {"run button", frm->btnInstalar},
        {"log button", frm->btnVisualizarLog}, {"Back", frm->Wizard->Button(K::bkBack)}};
    for (const auto& [name, control] : installation) {
        SCOPED_TRACE(name);
        control->SetFocus();
        const size_t before = Harness.Dialogs->Boxes.size();
        PressKey(VK_ESCAPE);
        ASSERT_EQ(before + 1, Harness.Dialogs->Boxes.size());
        EXPECT_EQ(CancelQuestion, Harness.Dialogs->Boxes.back().Text);
        EXPECT_EQ(L"Fechar", Harness.Dialogs->Boxes.back().Caption);
        // No answered: the page is whole, the focus where it was.
        EXPECT_FALSE(frm->Closed());
        EXPECT_EQ(frm->wzPageInstalation, frm->Wizard->ActivePage());
        EXPECT_EQ(2, frm->Wizard->RouteMap()->MarkedIndex());
        for (const ui::TControl* c : {static_cast<ui::TControl*>(frm->pnlInfoCompilador), static_cast<ui::TControl*>(frm->mmoLog),
                                      static_cast<ui::TControl*>(frm->pbProgresso), static_cast<ui::TControl*>(frm->btnVisualizarLog),
                                      static_cast<ui::TControl*>(frm->btnInstalar)})
            EXPECT_TRUE(c->Showing());
        EXPECT_TRUE(HasFocus(*control));
    }
    EXPECT_EQ(0, runs);

    // The Configuration page's fields, the platform box included.
    frm->Wizard->Button(K::bkBack)->Click();
    ASSERT_EQ(frm->wzPageConfiguration, frm->Wizard->ActivePage());
    for (ui::TControl* control : std::initializer_list<ui::TControl*>{frm->edtDiretorio, frm->chkDelphiVersion,
                                                                       frm->cmbPlatform, frm->ckbRemoverArquivosAntigos}) {
        control->SetFocus();
        const size_t before = Harness.Dialogs->Boxes.size();
        PressKey(VK_ESCAPE);
        ASSERT_EQ(before + 1, Harness.Dialogs->Boxes.size()) << Text::ToUtf8(ClassOf(control->Handle()));
        EXPECT_EQ(frm->wzPageConfiguration, frm->Wizard->ActivePage());
    }

    // Yes closes the window.
    Harness.Dialogs->Answers = {IDYES};
    frm->edtDiretorio->SetFocus();
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(frm->Closed());
}

// Escape where Cancel is not there (the last page) and during a run (Cancel disabled) asks nothing.
TEST_F(WizardKeyboard, EscapeDoesNothingWhereCancelIsNotThere) {
    bool escapedDuringRun = false;
    Harness.RunInstallationStandIn = [&](TfrmPrincipal& frm) {
        TfrmPrincipal::TRunScope run(frm);
        frm.wzPageInstalation->SetButtonEnabled(K::bkCancel, false);
        frm.mmoLog->SetFocus();
        PressKey(VK_ESCAPE);
        escapedDuringRun = true;
        frm.wzPageInstalation->SetButtonEnabled(K::bkCancel, true);
    };
    auto frm = Open();
    ToInstallationByKeys(*frm);
    frm->btnInstalar->Click();
    EXPECT_TRUE(escapedDuringRun);
    frm->Wizard->SetActivePage(frm->wzPageFinalization);
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(Harness.Dialogs->Boxes.empty());
    EXPECT_FALSE(frm->Closed());
}

// Enter presses the default button, which shows its frame: Next, the run button on the Installation page,
// Finish on the last page; a focused push button is pressed by Enter itself and takes the frame meanwhile.
TEST_F(WizardKeyboard, EnterPressesTheDefaultButtonWhichShowsItsFrame) {
    int runs = 0;
    Harness.RunInstallationStandIn = [&](TfrmPrincipal&) { ++runs; };
    auto frm = Open();
    ui::TButton* next = frm->Wizard->Button(K::bkNext);
    EXPECT_TRUE(next->Focused());
    EXPECT_TRUE(ShowsDefaultFrame(*next));
    EXPECT_EQ(next, frm->DefaultButton());

    PressKey(VK_RETURN);
    ASSERT_EQ(frm->wzPageConfiguration, frm->Wizard->ActivePage());
    // The focus in a field: Enter still presses Next, whose checks refuse (nothing ticked) and focus the list.
    EXPECT_TRUE(frm->edtDiretorio->Focused());
    EXPECT_TRUE(ShowsDefaultFrame(*next));
    PressKey(VK_RETURN);
    EXPECT_EQ(frm->wzPageConfiguration, frm->Wizard->ActivePage());
    ASSERT_EQ(1u, Harness.Dialogs->Boxes.size());
    EXPECT_TRUE(frm->chkDelphiVersion->Focused());
    frm->chkDelphiVersion->SetChecked(0, true);
    PressKey(VK_RETURN);
    ASSERT_EQ(frm->wzPageInstalation, frm->Wizard->ActivePage());

    // Before a run the run button is the default, whether the focus is on it or in the log.
    EXPECT_EQ(frm->btnInstalar, frm->DefaultButton());
    EXPECT_TRUE(ShowsDefaultFrame(*frm->btnInstalar));
    EXPECT_FALSE(ShowsDefaultFrame(*next));
    PressKey(VK_RETURN);
    EXPECT_EQ(1, runs);
    frm->mmoLog->SetFocus();
    EXPECT_TRUE(ShowsDefaultFrame(*frm->btnInstalar));
    PressKey(VK_RETURN);
    EXPECT_EQ(2, runs);
    EXPECT_EQ(frm->wzPageInstalation, frm->Wizard->ActivePage());

    // "Visualizar Log" focused: Enter presses it (nothing to open before a run), not the run button.
    frm->btnVisualizarLog->SetFocus();
    EXPECT_TRUE(ShowsDefaultFrame(*frm->btnVisualizarLog));
    EXPECT_FALSE(ShowsDefaultFrame(*frm->btnInstalar));
    PressKey(VK_RETURN);
    EXPECT_EQ(2, runs);
    frm->mmoLog->SetFocus();
    EXPECT_FALSE(ShowsDefaultFrame(*frm->btnVisualizarLog));
    EXPECT_TRUE(ShowsDefaultFrame(*frm->btnInstalar));

    // The last page: Finish, which closes without a question.
    frm->Wizard->SetActivePage(frm->wzPageFinalization);
    ui::TButton* finish = frm->Wizard->Button(K::bkFinish);
    EXPECT_TRUE(finish->Focused());
    EXPECT_TRUE(ShowsDefaultFrame(*finish));
    PressKey(VK_RETURN);
    EXPECT_TRUE(frm->Closed());
    EXPECT_EQ(1u, Harness.Dialogs->Boxes.size());
}

// Tab and Shift+Tab go round every page's controls, the log box included, and never stay in one place.
TEST_F(WizardKeyboard, TabAndShiftTabGoRoundEveryPagesControls) {
    Harness.RunInstallationStandIn = [](TfrmPrincipal&) {};
    auto frm = Open();
    auto cycle = [&](bool forward) {
        std::vector<HWND> seen{GetFocus()};
        for (int i = 0; i < 40; ++i) {
            if (forward)
                PressKey(VK_TAB);
            else
                PressKey(VK_TAB, {VK_SHIFT});
            HWND now = GetFocus();
            EXPECT_NE(seen.back(), now) << "stuck after " << i << " presses in " << Text::ToUtf8(ClassOf(now));
            if (now == seen.front()) return seen;
            seen.push_back(now);
        }
        ADD_FAILURE() << "the focus did not come round";
        return seen;
    };
    auto visits = [](const std::vector<HWND>& seen, const ui::TControl& c) {
        return std::count_if(seen.begin(), seen.end(), [&](HWND h) { return h == c.Handle() || IsChild(c.Handle(), h); });
    };
    struct PageCase {
        const char* Name;
        std::function<void()> Enter;
        std::vector<const ui::TControl*> Expected;
    };
    std::vector<PageCase> pages{
        {"Welcome", [] {}, {frm->Wizard->Button(K::bkNext), frm->Wizard->Button(K::bkCancel), frm->lbl5, frm->lbl7, frm->lblSite}},
        {"Configuração",
         [&] { PressKey(VK_RETURN); },
         {frm->edtDiretorio, frm->btnSearch1, frm->chkDelphiVersion, frm->cmbPlatform, frm->ckbRemoverArquivosAntigos,
          frm->Wizard->Button(K::bkBack), frm->Wizard->Button(K::bkNext), frm->Wizard->Button(K::bkCancel)}},
        {"Instalação",
         [&] {
             frm->chkDelphiVersion->SetChecked(0, true);
             frm->Wizard->Button(K::bkNext)->Click();
         },
         {frm->lbInfo, frm->mmoLog, frm->btnVisualizarLog, frm->btnInstalar, frm->Wizard->Button(K::bkBack),
          frm->Wizard->Button(K::bkNext), frm->Wizard->Button(K::bkCancel)}},
        {"Fim", [&] { frm->Wizard->SelectNextPage(); }, {frm->Wizard->Button(K::bkFinish), frm->btnDesfazer}},
    };
    for (PageCase& page : pages) {
        SCOPED_TRACE(page.Name);
        page.Enter();
        const std::vector<HWND> forward = cycle(true);
        for (const ui::TControl* c : page.Expected) EXPECT_EQ(1, visits(forward, *c)) << Text::ToUtf8(ClassOf(c->Handle()));
        // Every stop once, and only what shows on this page (the header's link besides).
        for (HWND h : forward) {
            EXPECT_TRUE(IsWindowVisible(h) && IsWindowEnabled(h));
            EXPECT_EQ(1, std::count(forward.begin(), forward.end(), h));
        }
        // Shift+Tab: the same round the other way.
        std::vector<HWND> backward = cycle(false);
        ASSERT_EQ(forward.size(), backward.size());
        std::reverse(backward.begin() + 1, backward.end());
        EXPECT_EQ(forward, backward);
    }
}

// Alt+I presses the run button, which reads "Instalar" (or "Compilar") with the I underlined.
TEST_F(WizardKeyboard, TheRunButtonHasAnAcceleratorThatLeavesItsCaption) {
    int runs = 0;
    Harness.RunInstallationStandIn = [&](TfrmPrincipal&) { ++runs; };
    auto frm = Open();
    ToInstallationByKeys(*frm);
    EXPECT_EQ(L"Instalar", frm->btnInstalar->Caption());
    wchar_t text[32] = L"";
    GetWindowTextW(frm->btnInstalar->Handle(), text, 32);
    EXPECT_STREQ(L"&Instalar", text);
    frm->mmoLog->SetFocus();
    PressKey('I', {VK_MENU});
    EXPECT_EQ(1, runs);

    frm->Wizard->Button(K::bkBack)->Click();
    frm->cmbPlatform->SetItemIndex(1);
    frm->Wizard->Button(K::bkNext)->Click();
    EXPECT_EQ(L"Compilar", frm->btnInstalar->Caption());
    GetWindowTextW(frm->btnInstalar->Handle(), text, 32);
    EXPECT_STREQ(L"Comp&ilar", text);
    PressKey('I', {VK_MENU});
    EXPECT_EQ(2, runs);
    // Not from another page.
    frm->Wizard->Button(K::bkBack)->Click();
    PressKey('I', {VK_MENU});
    EXPECT_EQ(2, runs);
}

// Alt+F4 and the close box ask Cancel's question where Cancel asks; where there is no Cancel they close; during
// a run the refusal is said on the page.
TEST_F(WizardKeyboard, AltF4AndTheCloseBoxAskWhereCancelAsksAndARefusalSaysSo) {
    std::wstring stepDuringRun;
    bool closedDuringRun = true;
    Harness.RunInstallationStandIn = [&](TfrmPrincipal& frm) {
        TfrmPrincipal::TRunScope run(frm);
        frm.wzPageInstalation->SetButtonEnabled(K::bkCancel, false);
        PressKey(VK_F4, {VK_MENU});
        stepDuringRun = frm.lblProgresso->Caption();
        closedDuringRun = frm.Closed();
        frm.wzPageInstalation->SetButtonEnabled(K::bkCancel, true);
    };
    {
        auto frm = Open();
        // Welcome: Alt+F4, No, then the close box, No: open, two questions.
        PressKey(VK_F4, {VK_MENU});
        SendMessageW(frm->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_EQ(2u, Harness.Dialogs->Boxes.size());
        for (const RecordedBox& box : Harness.Dialogs->Boxes) {
            EXPECT_EQ(CancelQuestion, box.Text);
            EXPECT_EQ(L"Fechar", box.Caption);
            EXPECT_EQ(static_cast<UINT>(MB_ICONQUESTION | MB_YESNO), box.Flags);
        }
        EXPECT_FALSE(frm->Closed());

        // During a run: refused, said where the run shows its step, no question.
        ToInstallationByKeys(*frm);
        frm->btnInstalar->Click();
        EXPECT_FALSE(closedDuringRun);
        EXPECT_EQ(TfrmPrincipal::CloseRefusedDuringRun, stepDuringRun);
        EXPECT_EQ(2u, Harness.Dialogs->Boxes.size());

        // After it, on the Installation page: the question; Yes closes.
        Harness.Dialogs->Answers = {IDYES};
        PressKey(VK_F4, {VK_MENU});
        EXPECT_EQ(3u, Harness.Dialogs->Boxes.size());
        EXPECT_TRUE(frm->Closed());
        EXPECT_EQ(nullptr, frm->RadToolInstall());
    }
    {
        // The last page has no Cancel: the close box closes at once.
        WizardHarness harness;
        auto frm = harness.Open();
        frm->Wizard->SetActivePage(frm->wzPageFinalization);
        SendMessageW(frm->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(frm->Closed());
        EXPECT_TRUE(harness.Dialogs->Boxes.empty());
    }
}

// Each page puts the focus on its first field; after a run stopped by an error box, the focus is back on the
// run button (it used to be nowhere).
TEST_F(WizardKeyboard, EachPageFocusesItsFirstFieldAndAfterARunErrorTheRunButtonHasIt) {
    Harness.SystemMessageBoxes = true;
    TempFolder root(L"keys-root");
    ASSERT_TRUE(FileSystem::ForceDirectories(root / L"Sources"));
    ASSERT_TRUE(FileSystem::ForceDirectories(root / L"Packages"));
    auto frm = Open();
    EXPECT_TRUE(frm->Wizard->Button(K::bkNext)->Focused());
    PressKey(VK_RETURN);
    ASSERT_EQ(frm->wzPageConfiguration, frm->Wizard->ActivePage());
    EXPECT_TRUE(frm->edtDiretorio->Focused());
    frm->edtDiretorio->SetText(root.Path() + L"\\");
    frm->chkDelphiVersion->SetChecked(0, true);
    PressKey(VK_RETURN);
    ASSERT_EQ(frm->wzPageInstalation, frm->Wizard->ActivePage());
    EXPECT_TRUE(frm->btnInstalar->Focused());
    PressKey(VK_TAB, {VK_SHIFT});
    frm->Wizard->Button(K::bkBack)->Click();
    EXPECT_TRUE(frm->edtDiretorio->Focused());
    frm->Wizard->Button(K::bkNext)->Click();
    EXPECT_TRUE(frm->btnInstalar->Focused());

    // The Cloud line with no unit in Sources: the run stops with the error box.
    MessageBoxCloser closer(ui::ApplicationTitle());
    PressKey(VK_RETURN);
    RunWindowMessages(300);
    const std::vector<std::wstring> texts = closer.Texts();
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(0u, texts[0].find(L"Nenhum arquivo [.pas] localizado")) << Text::ToUtf8(texts[0]);
    EXPECT_EQ(frm->Handle(), GetActiveWindow());
    EXPECT_TRUE(frm->btnInstalar->Focused());
    EXPECT_TRUE(frm->btnInstalar->Enabled());
}
