#include "ui/Form.h"

#include <algorithm>
#include <vector>

#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Dpi.h"

namespace ui {

namespace {
constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD FormExStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;

// A function-local static, so the list exists before the first form registers, whatever the order
// of static initialisation.
std::vector<TForm*>& LiveForms() {
    static std::vector<TForm*> forms;
    return forms;
}

// The first showing, enabled Cancel button under a window (depth first, in creation order).
TButton* FindCancelButton(const TContainer& container) {
    for (const auto& c : container.Controls()) {
        // Showing also looks at the parents, so a button inside a hidden container is passed over.
        if (auto* b = dynamic_cast<TButton*>(c.get()); b && b->IsCancel() && b->Showing() && b->Enabled()) return b;
        if (auto* inner = dynamic_cast<TContainer*>(c.get()))
            if (TButton* b = FindCancelButton(*inner)) return b;
    }
    return nullptr;
}
}  // namespace

TForm::TForm() { LiveForms().push_back(this); }

TForm::~TForm() {
    // Leaving the list first keeps PreTranslateMessage from reaching a form that is being
    // destroyed.
    auto& forms = LiveForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    // The window goes before the controls that our base class owns, so no message reaches a dead object.
    DestroyHandle();
}

// Clears FMainForm before DestroyWindow, because WM_NCDESTROY arrives during that call and
// HandleDestroyed reads the flag.
void TForm::DestroyHandle() {
    if (!ExistingHandle()) return;
    // Destroying a form object is not the user closing it: the message loop is not ended by it.
    FMainForm = false;
    DestroyWindow(ExistingHandle());
}

void TForm::CreateForm(const TFormArgs& args) {
    RegisterOwnClass(L"QZForm", IDC_ARROW, CS_DBLCLKS);
    FMainForm = args.MainForm;
    FMinClientWidth = args.MinClientWidth;
    FMinClientHeight = args.MinClientHeight;
    FClientWidth = args.ClientWidth;
    FClientHeight = args.ClientHeight;
    SetColor(args.Color);
    TControlArgs common;
    common.Bounds = {0, 0, args.ClientWidth, args.ClientHeight};
    common.Font = args.Font;
    if (args.Windowless) {
        SetWindowless();
        CreateHandle(nullptr, L"QZForm", args.Caption, FormStyle, FormExStyle, common, true);
        return;
    }
    CreateHandle(nullptr, L"QZForm", args.Caption, FormStyle, FormExStyle, common, true);
    FDpi = WindowDpi(ExistingHandle());
    MONITORINFO mi{sizeof mi, {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(ExistingHandle(), MONITOR_DEFAULTTOPRIMARY), &mi);
    PlaceWindow(mi.rcWork, nullptr);
}

void TForm::PlaceInWorkArea(const RECT& workArea) {
    if (!ExistingHandle()) return;
    PlaceWindow(workArea, nullptr);
}

void TForm::PlaceWindow(const RECT& workArea, const POINT* preferred) {
    const HWND h = ExistingHandle();
    // The frame as the window has it (where the system keeps its metrics at every DPI, it is not what the
    // DPI's metrics say), measured after a first placement at the frame the DPI's metrics give.
    SIZE size = WindowSizeForClient();
    SetWindowPos(h, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    RECT window, client;
    GetWindowRect(h, &window);
    GetClientRect(h, &client);
    const int frameWidth = (window.right - window.left) - client.right;
    const int frameHeight = (window.bottom - window.top) - client.bottom;
    const int workWidth = workArea.right - workArea.left, workHeight = workArea.bottom - workArea.top;
    auto fit = [](int wanted, int minimum, int room) { return std::max(std::min(wanted, room), std::min(minimum, wanted)); };
    const int wantedWidth = ScaleToDpi(FClientWidth, FDpi), wantedHeight = ScaleToDpi(FClientHeight, FDpi);
    const int clientWidth = fit(wantedWidth, ScaleToDpi(FMinClientWidth > 0 ? FMinClientWidth : FClientWidth, FDpi),
                                workWidth - frameWidth);
    const int clientHeight = fit(wantedHeight, ScaleToDpi(FMinClientHeight > 0 ? FMinClientHeight : FClientHeight, FDpi),
                                 workHeight - frameHeight);
    const int width = clientWidth + frameWidth, height = clientHeight + frameHeight;
    // Inside the work area wherever it fits; a window larger than the area keeps its top-left corner in it.
    auto place = [](int start, int extent, int low, int high) {
        return std::max(low, std::min(start, high - extent));
    };
    int x = workArea.left + (workWidth - width) / 2, y = workArea.top + (workHeight - height) / 2;
    if (preferred) {
        x = preferred->x;
        y = preferred->y;
    }
    x = place(x, width, static_cast<int>(workArea.left), static_cast<int>(workArea.right));
    y = place(y, height, static_cast<int>(workArea.top), static_cast<int>(workArea.bottom));
    SetWindowPos(h, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    LayoutChildren();
}

SIZE TForm::WindowSizeForClient() const {
    RECT r{0, 0, ScaleToDpi(FClientWidth, FDpi), ScaleToDpi(FClientHeight, FDpi)};
    AdjustWindowRectForDpi(r, FormStyle, FormExStyle, FDpi);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void TForm::SetIconPicture(TPictureKind kind) {
    FIconPicture = kind;
    if (!ExistingHandle()) return;
    // Both icons are made for the form's current DPI, so ApplyDpi calls this again after a change.
    unique_hicon big = CreatePictureIcon(kind, SystemMetricForDpi(SM_CXICON, FDpi));
    unique_hicon small = CreatePictureIcon(kind, SystemMetricForDpi(SM_CXSMICON, FDpi));
    SendMessageW(ExistingHandle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    SendMessageW(ExistingHandle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    // The window holds the new icons before the old ones go.
    FBigIcon = std::move(big);
    FSmallIcon = std::move(small);
}

void TForm::Show(int showCommand) {
    if (!ExistingHandle()) return;
    ShowWindow(ExistingHandle(), showCommand);
    // Comes after ShowWindow because Showing is false while the form itself is hidden.
    if (FActiveControl && FActiveControl->Showing() && FActiveControl->Enabled()) FActiveControl->SetFocus();
    UpdateWindow(ExistingHandle());
}

void TForm::Close() {
    if (ExistingHandle()) {
        SendMessageW(ExistingHandle(), WM_CLOSE, 0, 0);
        return;
    }
    // Once a windowless form has closed with caFree, a further Close does not run the handlers
    // again.
    if (!Windowless() || FWindowlessClosed) return;
    // WM_CLOSE's steps; hiding or minimising leaves nothing to do without a window.
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    if (!canClose) return;
    TCloseAction action = TCloseAction::caFree;
    if (OnClose) OnClose(action);
    if (action == TCloseAction::caFree) FWindowlessClosed = true;
}

// An exception leaving a noexcept function would end the process, so a failure while reporting is
// dropped.
void TForm::HandleException(std::exception_ptr error) noexcept {
    try {
        if (OnException)
            OnException(error);
        else
            MessageBoxW(ExistingHandle(), ExceptionMessage(error).c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONERROR);
    } catch (...) {
    }
}

void TForm::HandleDestroyed() {
    if (FMainForm) PostQuitMessage(0);
}

void TForm::ApplyDpi(UINT dpi, const RECT* suggested) {
    FDpi = dpi;
    // Fonts first: the layout that placing the window makes measures text in the new DPI's fonts.
    UpdateFont();
    MONITORINFO mi{sizeof mi, {}, {}, 0};
    HMONITOR monitor = suggested ? MonitorFromRect(suggested, MONITOR_DEFAULTTONEAREST)
                                 : MonitorFromWindow(ExistingHandle(), MONITOR_DEFAULTTONEAREST);
    GetMonitorInfoW(monitor, &mi);
    POINT corner{0, 0};
    if (suggested) {
        corner = {suggested->left, suggested->top};
    } else {
        RECT now;
        GetWindowRect(ExistingHandle(), &now);
        corner = {now.left, now.top};
    }
    PlaceWindow(mi.rcWork, &corner);
    FFonts.KeepOnly(dpi);
    if (FIconPicture) SetIconPicture(*FIconPicture);
    RedrawWindow(ExistingHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool TForm::PressCancelButton() {
    TButton* b = FindCancelButton(*this);
    return b && b->PressByKey();
}

bool TForm::PressDefaultButton() {
    if (auto* focused = dynamic_cast<TButton*>(TControl::FromHandle(GetFocus())); focused && focused->Form() == this)
        return focused->PressByKey();
    return FDefaultButton && FDefaultButton->PressByKey();
}

void TForm::SetDefaultButton(TButton* button) {
    FDefaultButton = button;
    FocusMoved(GetFocus());
}

void TForm::FocusMoved(HWND focus) {
    TButton* framed = FDefaultButton;
    if (auto* focused = dynamic_cast<TButton*>(TControl::FromHandle(focus)); focused && focused->Form() == this)
        framed = focused;
    if (framed == FFramedButton) return;
    if (FFramedButton) FFramedButton->SetDefaultFrame(false);
    if (framed) framed->SetDefaultFrame(true);
    FFramedButton = framed;
}

void TForm::FocusLostByDisabling(TControl& control) { FFocusLostByDisabling = &control; }

void TForm::ControlEnabled(TControl& control) {
    if (FFocusLostByDisabling != &control) return;
    FFocusLostByDisabling = nullptr;
    const HWND focus = GetFocus();
    const bool nowhere = !focus || focus == ExistingHandle() || !IsChild(ExistingHandle(), focus);
    if (!nowhere || !control.Showing()) return;
    if (GetActiveWindow() == ExistingHandle())
        control.SetFocus();
    else if (!FFocusBeforeDeactivation)
        FFocusBeforeDeactivation = control.ExistingHandle();  // taken when the window is active again
}

namespace {
bool Usable(HWND h) {
    const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The tab stops under a window in window order: showing, enabled windows with WS_TABSTOP, and those inside
// showing, enabled containers of controls (WS_EX_CONTROLPARENT).
void CollectTabStops(HWND parent, std::vector<HWND>& stops) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!Usable(child)) continue;
        if (GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            CollectTabStops(child, stops);
        else if (GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP)
            stops.push_back(child);
    }
}
}  // namespace

void TForm::SelectNext(bool forward) {
    const HWND h = ExistingHandle();
    if (!h) return;
    std::vector<HWND> stops;
    CollectTabStops(h, stops);
    if (stops.empty()) return;
    // The stop that holds the focus (the focus may be on a part of it, as the text field of a combo box).
    const HWND focus = GetFocus();
    auto at = std::find_if(stops.begin(), stops.end(), [focus](HWND s) { return s == focus || IsChild(s, focus); });
    size_t next;
    if (at == stops.end())
        next = forward ? 0 : stops.size() - 1;
    else if (forward)
        next = (static_cast<size_t>(at - stops.begin()) + 1) % stops.size();
    else
        next = (static_cast<size_t>(at - stops.begin()) + stops.size() - 1) % stops.size();
    const HWND target = stops[next];
    ::SetFocus(target);
    // As the dialog manager does: a text field reached with Tab has its text selected.
    if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
}

bool TForm::HandleDialogKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    const WPARAM key = msg.wParam;
    if (key != VK_TAB && key != VK_ESCAPE && key != VK_RETURN) return false;
    const LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&msg));
    if (code & DLGC_WANTMESSAGE) return false;
    switch (key) {
        case VK_TAB:
            if ((code & DLGC_WANTTAB) || GetKeyState(VK_CONTROL) < 0) return false;
            SelectNext(GetKeyState(VK_SHIFT) >= 0);
            return true;
        case VK_ESCAPE:
            PressCancelButton();
            return true;
        default:
            PressDefaultButton();
            return true;
    }
}

void TForm::RememberFocus() {
    // Nowhere in the window: the active control takes the focus on reactivation.
    HWND focus = GetFocus();
    FFocusBeforeDeactivation = focus && IsChild(ExistingHandle(), focus) ? focus : nullptr;
}

bool TForm::RestoreFocus() {
    HWND target = FFocusBeforeDeactivation;
    if (!target || !IsWindow(target) || !IsChild(ExistingHandle(), target) || !IsWindowVisible(target) ||
        !IsWindowEnabled(target)) {
        // The focus was nowhere (its control was disabled or hidden): the active control takes it.
        if (!FActiveControl || !FActiveControl->Showing() || !FActiveControl->Enabled()) return false;
        target = FActiveControl->Handle();
        if (!target) return false;
    }
    ::SetFocus(target);
    return true;
}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ACTIVATE:
            // The focus is still on the control when the deactivation is announced. On activation the default
            // handling would put the focus on the window itself.
            if (LOWORD(wParam) == WA_INACTIVE)
                RememberFocus();
            else if (!HIWORD(wParam) && RestoreFocus())
                return 0;
            break;
        case WM_SETFOCUS:
            if (RestoreFocus()) return 0;
            break;
        case WM_CLOSE: {
            bool canClose = true;
            if (OnCloseQuery) OnCloseQuery(canClose);
            if (!canClose) return 0;
            TCloseAction action = TCloseAction::caFree;
            if (OnClose) OnClose(action);
            switch (action) {
                case TCloseAction::caNone:
                    break;
                case TCloseAction::caHide:
                    ShowWindow(ExistingHandle(), SW_HIDE);
                    break;
                case TCloseAction::caMinimize:
                    ShowWindow(ExistingHandle(), SW_MINIMIZE);
                    break;
                case TCloseAction::caFree:
                    DestroyWindow(ExistingHandle());
                    break;
            }
            return 0;
        }
        case WM_DPICHANGED:
            ApplyDpi(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_NEXTDLGCTL:
            // wParam: the window to focus (lParam's low word set), or whether to go to the previous stop.
            if (LOWORD(lParam)) {
                if (IsChild(ExistingHandle(), reinterpret_cast<HWND>(wParam))) ::SetFocus(reinterpret_cast<HWND>(wParam));
            } else {
                SelectNext(wParam == 0);
            }
            return 0;
        case DM_GETDEFID:
            return 0;
        case WM_COMMAND:
            // Escape in the system's dialog navigation arrives as IDCANCEL from no control.
            if (lParam == 0 && LOWORD(wParam) == IDCANCEL) {
                PressCancelButton();
                return 0;
            }
            break;
        default:
            break;
    }
    return TContainer::WndProc(msg, wParam, lParam);
}

bool TForm::PreTranslateMessage(MSG& msg) {
    for (TForm* form : LiveForms()) {
        HWND h = form->ExistingHandle();
        if (!h || (msg.hwnd != h && !IsChild(h, msg.hwnd))) continue;
        if (form->HandleDialogKey(msg) || IsDialogMessageW(h, &msg)) return true;
    }
    return false;
}

}  // namespace ui
