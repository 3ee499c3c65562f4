/*
 * Turns the run's events into one position and one state, drawn on the bar, the label and the
 * taskbar button. Start resets the counters, Enter and FinishVersion move the position forward,
 * and Finish settles the closing words. Each of them updates the fields first and then calls Show,
 * which alone draws the position and the colours.
 */
#include "wizard/RunProgress.h"

#include <algorithm>

namespace {

constexpr ui::TColor ErrorColor = RGB(192, 0, 0);

const wchar_t* PhaseWords(TRunPhase phase) {
    switch (phase) {
        case TRunPhase::rpPrepare: return L"Preparando a instalação...";
        case TRunPhase::rpGenerate: return L"Criando o pacote da versão...";
        case TRunPhase::rpRemove: return L"Removendo instalações antigas...";
        case TRunPhase::rpLibrary: return L"Configurando as bibliotecas...";
        case TRunPhase::rpCompile: return L"Compilando os pacotes...";
        case TRunPhase::rpInstall: return L"Instalando os pacotes...";
    }
    return L"";
}

}  // namespace

// The label's colour is kept at construction, so Show can go back to it when a new run starts
// after a failed one.
TRunProgress::TRunProgress(ui::TProgressBar& Bar, ui::TLabel& Step)
    : FBar(Bar), FStep(Step), FStepColor(Step.Font().Color) {}

TRunProgress::~TRunProgress() = default;

void TRunProgress::Start(int Versions, HWND Window) {
    FVersions = std::max(0, Versions);
    FTotal = FVersions * RunPhaseCount;
    FDone = 0;
    FStopped = false;
    FFailures = 0;
    FVersionWords.clear();
    FStep.SetCaption(L"");
    if (!Window)
        FTaskbar.reset();
    else if (!FTaskbar)
        FTaskbar = std::make_unique<ui::TTaskbarProgress>(Window);
    Show();
}

void TRunProgress::Enter(int Version, const std::wstring& DisplayName, TRunPhase Phase, int Failures) {
    FFailures = Failures;
    // The lower bound FDone keeps the bar from moving backwards, and FTotal caps it. Were
    // RunPhaseCount 6, version 1 entering a phase of value 2 would give 1 * 6 + 2 = 8 steps done.
    FDone = std::clamp(Version * RunPhaseCount + static_cast<int>(Phase), FDone, FTotal);
    FVersionWords = DisplayName + L" (" + std::to_wstring(Version + 1) + L" de " + std::to_wstring(FVersions) + L"): ";
    FStep.SetCaption(FVersionWords + PhaseWords(Phase));
    Show();
}

void TRunProgress::FinishVersion(int Version, int Failures) {
    FFailures = Failures;
    FDone = std::clamp((Version + 1) * RunPhaseCount, FDone, FTotal);
    FStep.SetCaption(FVersionWords + (FFailures > 0 ? L"terminada com erros." : L"concluída."));
    Show();
}

void TRunProgress::Finish(TRunEnd End, int Failures) {
    FFailures = Failures;
    if (End == TRunEnd::reStoppedByError) {
        // Keeps the error state even when the failure count is 0, since an error can stop a run
        // before any failure is counted.
        FStopped = true;
        FStep.SetCaption(L"Instalação interrompida por um erro.");
        Show();
    } else if (FFailures > 0) {
        FStep.SetCaption(L"Instalação terminada com " + std::to_wstring(FFailures) + L" erro(s); veja o log.");
        Show();
    } else {
        // Fills the bar even if some phase was never entered.
        FDone = FTotal;
        FStep.SetCaption(L"Instalação concluída.");
        Show(true);
    }
}

void TRunProgress::Show(bool Cleared) {
    const bool failed = FStopped || FFailures > 0;
    // A run over no versions has a total of 0; the range then becomes 0 of 1 instead of an empty
    // one.
    FBar.SetMax(std::max(1, FTotal));
    FBar.SetPosition(FDone);
    FBar.SetState(failed ? ui::TProgressState::psError : ui::TProgressState::psNormal);
    // The words turn red too: not every bar can (Windows' classic look, Wine).
    const ui::TColor color = failed ? ErrorColor : FStepColor;
    if (FStep.Font().Color != color) FStep.SetFont(FStep.Font().WithColor(color));
    if (!FTaskbar) return;
    const ui::TTaskbarState state = Cleared  ? ui::TTaskbarState::tsNone
                                    : failed ? ui::TTaskbarState::tsError
                                             : ui::TTaskbarState::tsNormal;
    FTaskbar->Show(state, static_cast<unsigned long long>(FDone), static_cast<unsigned long long>(std::max(1, FTotal)));
}
