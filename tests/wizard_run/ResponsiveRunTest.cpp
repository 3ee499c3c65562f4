// The window answers while a run waits for the compiler, and nothing that arrives meanwhile starts a second
// run, leaves the page or closes the window.
#include <gtest/gtest.h>

#include "RunHarness.h"
#include "SimulatedIde.h"
#include "StandInCompiler.h"
#include "TestSupport.h"
#include "rtl/Text.h"

using namespace TestSupport;
using namespace RunTests;
using K = ui::TWizardButtonKind;

namespace {
// A click as the button's parent receives it.
void PostClick(const ui::TButton& button) {
    const HWND h = button.Handle();
    PostMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), BN_CLICKED), reinterpret_cast<LPARAM>(h));
}
}  // namespace

TEST(ResponsiveRun, TheWindowAnswersWhileTheCompilerRunsAndNothingEntersTheRun) {
    ProductFolder product;
    SimulatedIde rio(SimulatedIde::Bds(20).WithTools({}).WithStandInCompiler());
    const std::wstring flag = product / L"Packages\\go.flag";
    WriteStandInSwitches(product / L"Packages\\TCloudTarvex.dpk", "wait-for=" + Text::ToUtf8(flag));
    Wizard w("[TIPO]\r\nPACOTE=Cloud\r\n");
    TfrmPrincipal& frm = *w.Frm;
    w.ToInstallation(product.Root(), {0}, 0);
    const HWND window = frm.Handle();

    // The compiler waits for the flag, which only this thread creates: a window that waited for the compiler
    // without handling its messages could not answer before it.
    bool answered = false;
    WhenReady meanwhile([&] { return LogHas(product, L"Waiting for " + flag); },
                        [&] {
                            DWORD_PTR result = 0;
                            answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result) != 0;
                            // A second run, a page change and the close box, each as the window receives it.
                            PostClick(*frm.btnInstalar);
                            PostClick(*frm.Wizard->Button(K::bkNext));
                            PostClick(*frm.Wizard->Button(K::bkBack));
                            PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
                            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result);
                            WriteFileBytes(flag, "");
                        });
    frm.btnInstalar->Click();
    PumpMessages(200);

    EXPECT_TRUE(answered);
    // One run, one log with one header, and it ended as a run without failures ends.
    const auto logs = product.LogFiles();
    ASSERT_EQ(1u, logs.size());
    int headers = 0;
    for (const auto& line : ReadLog(logs[0])) headers += Text::StartsWith(line, L"Caminho: ") ? 1 : 0;
    EXPECT_EQ(1, headers);
    EXPECT_EQ(L"Instalação efetuada com sucesso.", ReadLog(logs[0]).back());
    EXPECT_EQ(0, frm.CountErros());
    ASSERT_EQ(1u, w.Harness.Dialogs->Boxes.size());
    EXPECT_EQ(frm.wzPageFinalization, frm.Wizard->ActivePage());
    EXPECT_FALSE(frm.Closed());
    EXPECT_NE(nullptr, frm.RadToolInstall());
}
