#include "ui/Control.h"

#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"
#include "ui/Application.h"
#include "ui/Container.h"
#include "ui/Form.h"

namespace ui {

namespace {
int NextControlId = 1000;

// Which control owns which window. Looked up for nearly every message, so it is kept in the process: a window
// property would be a round trip to the window server on each lookup under Wine. A window leaves the table
// when it is destroyed (WM_NCDESTROY), before its handle can be given to another window.
class TControlTable {
public:
    void Add(HWND hwnd, TControl* control) {
        std::lock_guard<std::mutex> lock(FLock);
        FControls[hwnd] = control;
    }
    void Remove(HWND hwnd) {
        std::lock_guard<std::mutex> lock(FLock);
        FControls.erase(hwnd);
    }
    TControl* Find(HWND hwnd) {
        std::lock_guard<std::mutex> lock(FLock);
        const auto found = FControls.find(hwnd);
        return found == FControls.end() ? nullptr : found->second;
    }

private:
    std::mutex FLock;  // windows of other threads (message boxes, tests) have controls too
    std::unordered_map<HWND, TControl*> FControls;
};

TControlTable& Controls() {
    static TControlTable table;
    return table;
}
}  // namespace

TControl::~TControl() {
    if (FHandle) DestroyWindow(FHandle);
}

TForm* TControl::Form() const {
    const TControl* c = this;
    while (c->FParent) c = c->FParent;
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

TControl* TControl::FromHandle(HWND hwnd) {
    return hwnd ? Controls().Find(hwnd) : nullptr;
}

void TControl::RegisterOwnClass(const wchar_t* className, LPCWSTR cursor, UINT classStyle) {
    static std::set<std::wstring> registered;
    if (registered.count(className)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = classStyle;
    wc.lpfnWndProc = OwnClassProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, cursor);
    wc.lpszClassName = className;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        THROW_WIN32(GetLastError(), "RegisterClassExW", className);
    registered.insert(className);
}

void TControl::CreateHandle(TContainer* parent, const wchar_t* className, std::wstring_view caption, DWORD style,
                            DWORD exStyle, const TControlArgs& args, bool ownClass) {
    FParent = parent;
    FOwnClass = ownClass;
    FBounds = args.Bounds;
    FAnchors = args.Anchors;
    FAlign = args.Align;
    FVisible = args.Visible;
    if (args.Font)
        FFont = *args.Font;
    else if (parent)
        FFont = parent->Font();
    FClassName = className;
    FStyle = parent ? style | WS_CHILD | WS_CLIPSIBLINGS : style;
    FExStyle = exStyle;
    FWindowlessCaption = caption;
    FWindowlessEnabled = args.Enabled;
    if (args.Windowless || (parent && parent->FWindowless && !parent->FDeferred)) FWindowless = true;
    if (FWindowless) return;
    if (parent && (parent->FDeferred || (args.Deferred && !(args.Visible && parent->FHandle)))) {
        FWindowless = true;
        FDeferred = true;
        return;
    }
    MakeWindow();
}

void TControl::MakeWindow() {
    const bool wasDeferred = FDeferred;
    // A child window is made visible at its place (below), so showing it takes no further call; nothing is
    // painted before the font and the children are set, as painting waits for the message loop.
    DWORD style = FStyle & ~WS_VISIBLE;
    if (FParent && FVisible) style |= WS_VISIBLE;
    if (!FWindowlessEnabled) style |= WS_DISABLED;
    HMENU id = FParent ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId++)) : nullptr;
    // A child window is made where its layout puts it, so that the layout that follows has nothing to move
    // (every move is a round trip to the window manager). A form places itself once its monitor is known.
    RECT place{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    if (FParent) {
        FMakingWindow = true;
        place = PlacementInParent();
        FMakingWindow = false;
    }
    // From here on the calls go to the window (the window procedure runs during CreateWindowExW already).
    FWindowless = false;
    FDeferred = false;
    const std::wstring text = WindowTextFor(FWindowlessCaption);
    HWND hwnd = CreateWindowExW(FExStyle, FClassName, text.c_str(), style, place.left, place.top,
                                FParent ? place.right - place.left : 0, FParent ? place.bottom - place.top : 0,
                                FParent ? FParent->FHandle : nullptr, id, GetModuleHandleW(nullptr),
                                FOwnClass ? this : nullptr);
    if (!hwnd) {
        const DWORD error = GetLastError();
        // The state stays in the object, nothing lost; a later call can try again.
        FWindowless = wasDeferred;
        FDeferred = wasDeferred;
        THROW_WIN32(error, "CreateWindowExW", FClassName);
    }
    if (!FOwnClass) {
        // Subclassed by replacing the procedure (the control is found in the process's table first): the
        // common controls' subclass chain would look itself up as a window property on every message, a round
        // trip to the window server under Wine.
        FClassProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
        Attach(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassedProc));
    }
    HandleCreated();
    FWindowlessCaption.clear();
    FWindowlessCaption.shrink_to_fit();
    if (!FParent) return;
    if (wasDeferred) PlaceAmongSiblings();
    UpdateFont();
    UpdateLayout();
    CreateDeferredChildren();
}

void TControl::PlaceAmongSiblings() {
    // Behind the window of the last control made before this one that has a window; first when there is none.
    HWND previous = HWND_TOP;
    for (const auto& sibling : FParent->Controls()) {
        if (sibling.get() == this) break;
        if (sibling->FHandle) previous = sibling->FHandle;
    }
    SetWindowPos(FHandle, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

HWND TControl::Handle() const {
    // Making the window changes no state the caller sees: the window takes over what the object held.
    if (FDeferred) const_cast<TControl*>(this)->HandleNeeded();
    return FHandle;
}

void TControl::HandleNeeded() {
    if (!FDeferred) return;
    // The outermost deferred control makes its window and, after it, those of everything made on it.
    TControl* root = this;
    while (root->FParent && root->FParent->FDeferred) root = root->FParent;
    if (!root->FParent || !root->FParent->FHandle) return;
    root->MakeWindow();
}

void TControl::Attach(HWND hwnd) {
    FHandle = hwnd;
    Controls().Add(hwnd, this);
}

void TControl::Detach() {
    if (!FHandle) return;
    Controls().Remove(FHandle);
    FHandle = nullptr;
    HandleDestroyed();
}

LRESULT CALLBACK TControl::OwnClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TControl* self = nullptr;
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        self = static_cast<TControl*>(cs->lpCreateParams);
        if (self) self->Attach(hwnd);
    } else {
        self = FromHandle(hwnd);
    }
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return self->Dispatch(msg, wParam, lParam);
}

LRESULT CALLBACK TControl::SubclassedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TControl* self = FromHandle(hwnd);
    if (self && self->FHandle == hwnd) return self->Dispatch(msg, wParam, lParam);
    // Not (or no longer) a control's window: the class's own procedure, as the system keeps it.
    return CallWindowProcW(reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC)), hwnd, msg, wParam, lParam);
}

LRESULT TControl::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCDESTROY) {
        // Taken before Detach, after which the object may be gone.
        const HWND hwnd = FHandle;
        const bool own = FOwnClass;
        const WNDPROC classProc = FClassProc;
        Detach();
        return own ? DefWindowProcW(hwnd, msg, wParam, lParam) : CallWindowProcW(classProc, hwnd, msg, wParam, lParam);
    }
    try {
        return WndProc(msg, wParam, lParam);
    } catch (...) {
        ReportException();
        return 0;
    }
}

LRESULT TControl::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) { return DefaultProc(msg, wParam, lParam); }

std::optional<LRESULT> TControl::PaintMessage(UINT msg, WPARAM wParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            unique_hdc_paint paint = BeginPaintScoped(ExistingHandle());
            if (paint) Paint(paint.get().Paint.hdc);
            return 0;
        }
        case WM_PRINTCLIENT:
            Paint(reinterpret_cast<HDC>(wParam));
            return 0;
        default:
            return std::nullopt;
    }
}

LRESULT TControl::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return FOwnClass ? DefWindowProcW(FHandle, msg, wParam, lParam) : CallWindowProcW(FClassProc, FHandle, msg, wParam, lParam);
}

void TControl::ReportException() noexcept {
    std::exception_ptr error = std::current_exception();
    try {
        if (TForm* form = Form())
            form->HandleException(error);
        else
            MessageBoxW(nullptr, ExceptionMessage(error).c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONERROR);
    } catch (...) {
    }
}

std::wstring TControl::Caption() const {
    if (FWindowless) return FWindowlessCaption;
    if (!FHandle) return {};
    int length = GetWindowTextLengthW(FHandle);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(FHandle, text.data(), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return CaptionFromWindowText(std::move(text));
}

void TControl::SetCaption(std::wstring_view text) {
    if (FWindowless) FWindowlessCaption = text;
    if (!FHandle) return;
    const std::wstring s = WindowTextFor(text);
    SetWindowTextW(FHandle, s.c_str());
    if (AutoSizeExtent()) UpdateLayout();
    InvalidateRect(FHandle, nullptr, TRUE);
}

void TControl::SetVisible(bool visible) {
    FVisible = visible;
    if (visible && FDeferred && FParent && FParent->FHandle) {
        MakeWindow();  // shows it
        return;
    }
    if (FHandle) ShowWindow(FHandle, visible ? SW_SHOWNA : SW_HIDE);
}

bool TControl::Showing() const {
    if (FDeferred) return false;
    if (FWindowless) return FVisible && (!FParent || FParent->Showing());
    return FHandle && IsWindowVisible(FHandle);
}

bool TControl::Enabled() const {
    if (FWindowless) return FWindowlessEnabled;
    return FHandle && IsWindowEnabled(FHandle);
}

void TControl::SetEnabled(bool enabled) {
    if (FWindowless) FWindowlessEnabled = enabled;
    if (!FHandle) return;
    TForm* form = Form();
    const bool hadFocus = !enabled && Focused();
    EnableWindow(FHandle, enabled ? TRUE : FALSE);
    if (form && form != this) {
        if (hadFocus)
            form->FocusLostByDisabling(*this);
        else if (enabled)
            form->ControlEnabled(*this);
    }
}

void TControl::SetFocus() {
    HandleNeeded();
    if (FHandle) ::SetFocus(FHandle);
}

bool TControl::Focused() const {
    HWND focus = GetFocus();
    return FHandle && focus && (focus == FHandle || IsChild(FHandle, focus));
}

void TControl::SetBounds(const TBounds& bounds) {
    FBounds = bounds;
    UpdateLayout();
}

RECT TControl::ClientBoundsInParent() const {
    RECT r{};
    if (FDeferred && FParent) return PlacementInParent();
    if (!FHandle) return r;
    GetWindowRect(FHandle, &r);
    if (HWND parent = GetParent(FHandle)) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void TControl::SetFont(const TFontSpec& font) {
    FFont = font;
    UpdateFont();
    UpdateLayout();
    if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

UINT TControl::Dpi() const {
    if (TForm* form = Form()) return form->CurrentDpi();
    return 96;
}

HFONT TControl::FontHandle() const {
    TForm* form = Form();
    return form ? form->Fonts().Get(FFont, Dpi()) : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void TControl::UpdateFont() {
    if (FHandle) SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
}

SIZE TControl::MeasureText(std::wstring_view text) const {
    const HFONT font = FontHandle();
    unique_hdc_window window = GetWindowDc(FHandle);
    const HDC dc = window.get().Dc;
    unique_select_object selected = SelectObjectScoped(dc, font);
    RECT r{0, 0, 0, 0};
    std::wstring s(text.empty() ? std::wstring(L" ") : std::wstring(text));
    DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SIZE size{text.empty() ? 0 : r.right - r.left, tm.tmHeight};
    return size;
}

void TControl::UpdateLayout() {
    if (!FHandle || !FParent) return;
    const RECT r = PlacementInParent();
    const RECT now = ClientBoundsInParent();
    if (EqualRect(&r, &now)) return;
    SetWindowPos(FHandle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT TControl::PlacementInParent() const {
    RECT content = FParent->ContentRect();
    int x, y, w, h;
    if (FAlign == TAlign::alClient) {
        x = content.left;
        y = content.top;
        w = content.right - content.left;
        h = content.bottom - content.top;
    } else {
        x = Scale(FBounds.Left);
        y = Scale(FBounds.Top);
        w = Scale(FBounds.Width);
        h = Scale(FBounds.Height);
        SIZE design = FParent->DesignSize();
        int dw = (content.right - content.left) - Scale(design.cx);
        int dh = (content.bottom - content.top) - Scale(design.cy);
        if (FAnchors & akRight) {
            if (FAnchors & akLeft)
                w += dw;
            else
                x += dw;
        }
        if (FAnchors & akBottom) {
            if (FAnchors & akTop)
                h += dh;
            else
                y += dh;
        }
        if (auto extent = AutoSizeExtent()) {
            w = extent->cx;
            h = extent->cy;
        }
        x += content.left;
        y += content.top;
    }
    return RECT{x, y, x + (w < 0 ? 0 : w), y + (h < 0 ? 0 : h)};
}

}  // namespace ui
