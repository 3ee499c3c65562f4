#include "ui/ProgressBar.h"

#include <commctrl.h>

#include <algorithm>

namespace ui {

TProgressBar* TProgressBar::Create(TContainer& parent, const TProgressBarArgs& args) {
    TProgressBar* p = parent.Adopt(std::unique_ptr<TProgressBar>(new TProgressBar()));
    p->CreateHandle(&parent, PROGRESS_CLASSW, L"", PBS_SMOOTH, 0, args.Common, false);
    p->SetMax(args.Max);
    return p;
}

int TProgressBar::Position() const {
    return Handle() ? static_cast<int>(SendMessageW(Handle(), PBM_GETPOS, 0, 0)) : FPosition;
}

int TProgressBar::Max() const {
    return Handle() ? static_cast<int>(SendMessageW(Handle(), PBM_GETRANGE, FALSE, 0)) : FMax;
}

void TProgressBar::SetMax(int max) {
    FMax = std::max(1, max);
    FPosition = std::clamp(FPosition, 0, FMax);
    if (!Handle()) return;
    SendMessageW(Handle(), PBM_SETRANGE32, 0, FMax);
    SendMessageW(Handle(), PBM_SETPOS, FPosition, 0);
}

void TProgressBar::SetPosition(int position) {
    FPosition = std::clamp(position, 0, FMax);
    if (Handle()) SendMessageW(Handle(), PBM_SETPOS, FPosition, 0);
}

void TProgressBar::SetState(TProgressState state) {
    FState = state;
    if (Handle()) SendMessageW(Handle(), PBM_SETSTATE, state == TProgressState::psError ? PBST_ERROR : PBST_NORMAL, 0);
}

}  // namespace ui
