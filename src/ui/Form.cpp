/*
 * Runs a top-level window from creation to close, keeping its client area at the logical size
 * scaled to the current DPI. CreateForm makes and centres the window; WndProc then handles
 * closing, DPI changes, focus and Escape, and passes the rest to TContainer. Constructor and
 * destructor keep a list of live forms, which PreTranslateMessage walks to give their windows
 * keyboard navigation. In a form made without a window, Close still runs the close handlers.
 */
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
    // The DPI depends on the monitor the window lands on, so the window is made first and sized
    // after.
    FDpi = WindowDpi(ExistingHandle());
    // Centre on the work area of the window's monitor.
    SIZE size = WindowSizeForClient();
    MONITORINFO mi{sizeof mi, {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(ExistingHandle(), MONITOR_DEFAULTTOPRIMARY), &mi);
    // With a work area 1920 wide starting at 0 and a window 800 wide, x is 560. For a window
    // larger than the work area the result lies left of or above it, and the max below moves it
    // back to the corner.
    int x = mi.rcWork.left + ((mi.rcWork.right - mi.rcWork.left) - size.cx) / 2;
    int y = mi.rcWork.top + ((mi.rcWork.bottom - mi.rcWork.top) - size.cy) / 2;
    SetWindowPos(ExistingHandle(), nullptr, std::max<int>(x, mi.rcWork.left), std::max<int>(y, mi.rcWork.top), size.cx,
                 size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(ExistingHandle(), &client);
    // What the client area lacks is added to the window: a client 4 pixels too narrow gives dx = 4
    // and a window 4 pixels wider.
    int dx = ScaleToDpi(FClientWidth, FDpi) - client.right, dy = ScaleToDpi(FClientHeight, FDpi) - client.bottom;
    if (dx != 0 || dy != 0)
        SetWindowPos(ExistingHandle(), nullptr, 0, 0, size.cx + dx, size.cy + dy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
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

// Takes only the position from the suggested rectangle. The size is worked out again from the
// logical client size, so rounding does not add up over repeated DPI changes. A null rectangle
// leaves the window where it is.
void TForm::ApplyDpi(UINT dpi, const RECT* suggested) {
    FDpi = dpi;
    SIZE size = WindowSizeForClient();
    int x = suggested ? suggested->left : 0;
    int y = suggested ? suggested->top : 0;
    SetWindowPos(ExistingHandle(), nullptr, x, y, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | (suggested ? 0 : SWP_NOMOVE));
    // Where the frame does not follow the new DPI (the system keeps its metrics), correct the window by the
    // difference so the client area is exactly the scaled size.
    RECT client;
    GetClientRect(ExistingHandle(), &client);
    int dx = ScaleToDpi(FClientWidth, FDpi) - client.right, dy = ScaleToDpi(FClientHeight, FDpi) - client.bottom;
    if (dx != 0 || dy != 0)
        SetWindowPos(ExistingHandle(), nullptr, 0, 0, size.cx + dx, size.cy + dy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    // The order matters: the windows take the new fonts, the children are laid out with them, and
    // only then does KeepOnly delete the old fonts, which the windows were using until UpdateFont.
    UpdateFont();
    LayoutChildren();
    FFonts.KeepOnly(dpi);
    if (FIconPicture) SetIconPicture(*FIconPicture);
    RedrawWindow(ExistingHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TForm::ClickCancelButton() {
    if (TButton* b = FindCancelButton(*this)) b->Click();
}

void TForm::RememberFocus() {
    HWND focus = GetFocus();
    // IsChild is false for the form itself, so the control remembered earlier is kept when the
    // form's own window has the focus.
    if (focus && IsChild(ExistingHandle(), focus)) FFocusBeforeDeactivation = focus;
}

bool TForm::RestoreFocus() {
    HWND target = FFocusBeforeDeactivation;
    // The control may have been destroyed, hidden or disabled since; false lets the caller go on
    // to the default handling.
    if (!target || !IsWindow(target) || !IsChild(ExistingHandle(), target) || !IsWindowVisible(target) ||
        !IsWindowEnabled(target))
        return false;
    ::SetFocus(target);
    return true;
}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        // A nonzero high word means the window is minimised, and then no focus is restored.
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
        // Zero lacks DC_HASDEFID, so dialog navigation is told of no default button.
        case DM_GETDEFID:
            return 0;
        case WM_COMMAND:
            // Escape in dialog navigation arrives as IDCANCEL from no control.
            if (lParam == 0 && LOWORD(wParam) == IDCANCEL) {
                ClickCancelButton();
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
        // IsDialogMessageW translates and dispatches what it handles, so true tells the caller to
        // do neither. Forms without a window are skipped.
        if (h && (msg.hwnd == h || IsChild(h, msg.hwnd)) && IsDialogMessageW(h, &msg)) return true;
    }
    return false;
}

}  // namespace ui
