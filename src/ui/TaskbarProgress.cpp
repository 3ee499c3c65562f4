#include "ui/TaskbarProgress.h"

#include <objbase.h>
#include <shobjidl.h>

#include <optional>

#include "platform/ComApartment.h"
#include "platform/UniqueHandle.h"

namespace ui {

struct TTaskbarProgress::TState {
    HWND Window = nullptr;
    TTaskbarState Requested = TTaskbarState::tsNone;
    // Declared before the list, so the list is released first.
    std::optional<ComApartment> Apartment;
    ComPtr<ITaskbarList3> List;

    // A call the shell refuses ends the use of the list.
    void Check(HRESULT hr) {
        if (FAILED(hr)) List.reset();
    }
};

TTaskbarProgress::TTaskbarProgress(HWND window) : F(std::make_unique<TState>()) {
    F->Window = window;
    if (!window) return;
    F->Apartment.emplace();
    ComPtr<ITaskbarList3> list;
    if (FAILED(CoCreateInstance(__uuidof(TaskbarList), nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITaskbarList3), list.put_void())))
        return;
    if (FAILED(list->HrInit())) return;
    F->List = std::move(list);
}

TTaskbarProgress::~TTaskbarProgress() {
    if (F->List && IsWindow(F->Window)) F->List->SetProgressState(F->Window, TBPF_NOPROGRESS);
}

bool TTaskbarProgress::Available() const { return static_cast<bool>(F->List); }

TTaskbarState TTaskbarProgress::Requested() const { return F->Requested; }

void TTaskbarProgress::Show(TTaskbarState state, unsigned long long done, unsigned long long total) {
    // Recorded before the list is tested, so Requested answers even where nothing can be shown.
    F->Requested = state;
    if (!F->List) return;
    const TBPFLAG flag = state == TTaskbarState::tsError    ? TBPF_ERROR
                         : state == TTaskbarState::tsNormal ? TBPF_NORMAL
                                                            : TBPF_NOPROGRESS;
    F->Check(F->List->SetProgressState(F->Window, flag));
    // The list is tested again because the Check above may just have released it.
    if (state != TTaskbarState::tsNone && F->List) F->Check(F->List->SetProgressValue(F->Window, done, total));
}

}  // namespace ui
