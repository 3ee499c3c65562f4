/*
 * Keeps a progress bar's maximum, position and state in its own fields and mirrors them to the
 * common control while that has a window. Setters limit and store the value first, so what is set
 * before the window exists is sent by HandleCreated later. Getters ask the window when there is
 * one.
 */
#include "ui/ProgressBar.h"

#include <commctrl.h>

#include <algorithm>

namespace ui {

TProgressBar* TProgressBar::Create(TContainer& parent, const TProgressBarArgs& args) {
    TProgressBar* p = parent.Adopt(std::unique_ptr<TProgressBar>(new TProgressBar()));
    p->CreateHandle(&parent, PROGRESS_CLASSW, L"", PBS_SMOOTH, 0, args.Common, false);
    // Sent after creation because HandleCreated has only the default maximum; for a deferred bar
    // this just stores the value.
    p->SetMax(args.Max);
    return p;
}

void TProgressBar::HandleCreated() {
    // Range, position and state as set while the bar was deferred (the defaults otherwise).
    SendMessageW(ExistingHandle(), PBM_SETRANGE32, 0, FMax);
    SendMessageW(ExistingHandle(), PBM_SETPOS, FPosition, 0);
    if (FState != TProgressState::psNormal) SetState(FState);
}

int TProgressBar::Position() const {
    return ExistingHandle() ? static_cast<int>(SendMessageW(ExistingHandle(), PBM_GETPOS, 0, 0)) : FPosition;
}

int TProgressBar::Max() const {
    return ExistingHandle() ? static_cast<int>(SendMessageW(ExistingHandle(), PBM_GETRANGE, FALSE, 0)) : FMax;
}

void TProgressBar::SetMax(int max) {
    // A maximum of 0 becomes 1, which keeps the range from being empty. Lowering it pulls the
    // position along: at position 80, a new maximum of 50 leaves 50.
    FMax = std::max(1, max);
    FPosition = std::clamp(FPosition, 0, FMax);
    if (!ExistingHandle()) return;
    SendMessageW(ExistingHandle(), PBM_SETRANGE32, 0, FMax);
    SendMessageW(ExistingHandle(), PBM_SETPOS, FPosition, 0);
}

void TProgressBar::SetPosition(int position) {
    FPosition = std::clamp(position, 0, FMax);
    if (ExistingHandle()) SendMessageW(ExistingHandle(), PBM_SETPOS, FPosition, 0);
}

void TProgressBar::SetState(TProgressState state) {
    FState = state;
    if (ExistingHandle()) SendMessageW(ExistingHandle(), PBM_SETSTATE, state == TProgressState::psError ? PBST_ERROR : PBST_NORMAL, 0);
}

}  // namespace ui
