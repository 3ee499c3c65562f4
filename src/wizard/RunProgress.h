// How far an installation run has come, shown on the Installation page (a bar, and the step under way in
// words: "Delphi 7 (1 de 2): Compilando os pacotes...") and on the window's taskbar button. Every ticked
// version goes through the same phases, so the run's steps are the versions times the phases; a phase
// counts as done once the next one is entered. From the run's first failure on, the bar, the words and the
// button show the error state (red).
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "install/RunObserver.h"
#include "ui/Label.h"
#include "ui/ProgressBar.h"
#include "ui/TaskbarProgress.h"

class TRunProgress {
public:
    TRunProgress(ui::TProgressBar& Bar, ui::TLabel& Step);
    ~TRunProgress();
    TRunProgress(const TRunProgress&) = delete;
    TRunProgress& operator=(const TRunProgress&) = delete;

    // A run over the given number of versions begins; nothing is done yet. Window: the form's window, whose
    // taskbar button shows the progress too (none for a window-free form: no button, and no COM apartment,
    // which would make a window).
    void Start(int Versions, HWND Window);
    // The version (0 for the first ticked one), shown by its display name, enters a phase. Failures: the run's
    // failure count so far, here and below.
    void Enter(int Version, const std::wstring& DisplayName, TRunPhase Phase, int Failures);
    // Every step of the version counts as done (its work is over; the words say whether the run has failed
    // so far).
    void FinishVersion(int Version, int Failures);
    // The run is over. Completed without failures: every step done, the button plain again. Otherwise the
    // steps stay where they are, the error state stays (the button too, until the next run or the window
    // goes) and the words say whether failures were counted or an error stopped the run.
    void Finish(TRunEnd End, int Failures);

    int Done() const { return FDone; }
    int Total() const { return FTotal; }
    // The taskbar button's progress of the last run on a window; nullptr before one, or for a window-free form.
    const ui::TTaskbarProgress* Taskbar() const { return FTaskbar.get(); }

private:
    void Show(bool Cleared = false);

    ui::TProgressBar& FBar;
    ui::TLabel& FStep;
    int FFailures = 0;
    const ui::TColor FStepColor;
    int FVersions = 0;
    int FTotal = 0;
    int FDone = 0;
    bool FStopped = false;
    // "Delphi 7 (1 de 2): ", the version under way.
    std::wstring FVersionWords;
    std::unique_ptr<ui::TTaskbarProgress> FTaskbar;
};
