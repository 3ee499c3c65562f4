// Base of every control: one real Win32 window, its logical bounds, font and visibility.
//
// Windows of our own classes get `this` through lpCreateParams in WM_NCCREATE; system controls
// (BUTTON, EDIT, STATIC, LISTBOX, COMBOBOX) are subclassed right after creation. Either way every message
// reaches the virtual WndProc, and no exception leaves it: the catch-all hands it to the form's error display.
// A parent sends WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR* and WM_DRAWITEM back to the control that sent them.
//
// Teardown: destroying a window destroys its child windows first; each control forgets its handle in
// WM_NCDESTROY, so the C++ objects (owned by their container) may outlive their windows safely.
//
// Windowless: the controls of a form made without windows (TFormArgs::Windowless) create none, and neither
// does a single control made with TControlArgs::Windowless (one that is never shown and only holds state).
// Each keeps its state (caption, enabled state, items, ticks, selection) in the object and answers from it,
// as the VCL's controls do before their windows exist; nothing is drawn, measured or focused.
//
// Deferred (TControlArgs::Deferred): the control starts windowless, with its state in the object, and gets
// its window when it is first needed: when it is made visible on a parent that has a window, when its window
// is asked for (Handle, SetFocus), or together with its deferred parent. The window is then made from the
// object's state (bounds, caption, style, font, enabled and visible state, and each kind's own state through
// HandleCreated), its children after it in the order they were made, and every later call goes to the window.
// Controls made on a deferred container are deferred with it. Until then a deferred control is measured like
// one with a window (ClientBoundsInParent tells where its window will go), but never shows or has the focus.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "ui/Font.h"
#include "ui/Geometry.h"

namespace ui {

class TContainer;
class TForm;

// A font given for one control, or none to take the parent's. (A plain class rather than std::optional,
// whose use in aggregate temporaries trips a false uninitialised-use warning of our compiler.)
class TOptionalFont {
public:
    TOptionalFont() = default;
    TOptionalFont(const TFontSpec& font) : FSet(true), FFont(font) {}  // NOLINT: implicit by design
    explicit operator bool() const { return FSet; }
    const TFontSpec& operator*() const { return FFont; }

private:
    bool FSet = false;
    TFontSpec FFont{};
};

// What every control's CreateArgs holds besides its own settings.
struct TControlArgs {
    TBounds Bounds{};
    TAnchors Anchors = DefaultAnchors;
    TAlign Align = TAlign::alNone;
    TOptionalFont Font{};  // none: the parent's font
    bool Visible = true;
    bool Enabled = true;
    // Made without a window (see above), for a control that is never shown: it costs no window at start-up.
    bool Windowless = false;
    // The window is made when first needed (see above); a control made visible on a parent that has a
    // window is made at once.
    bool Deferred = false;
};

class TControl {
public:
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;
    virtual ~TControl();

    // The control's window, made now if the control is deferred (and its deferred parents with it); nullptr
    // for a windowless control, or when no parent window exists to make it in.
    HWND Handle() const;
    // The window if it has been made, without making it.
    HWND ExistingHandle() const { return FHandle; }
    // Holds its state in the object for now: made without a window (see above; true for every control of a
    // windowless form), or deferred and not made yet.
    bool Windowless() const { return FWindowless; }
    // Deferred and its window not made yet.
    bool Deferred() const { return FDeferred; }
    // Makes the window of a deferred control now (see Handle).
    void HandleNeeded();
    TContainer* Parent() const { return FParent; }
    // The top-level form this control belongs to (itself for a form).
    TForm* Form() const;
    // The control that owns the window, or nullptr for a window not made by this layer.
    static TControl* FromHandle(HWND hwnd);

    std::wstring Caption() const;
    void SetCaption(std::wstring_view text);

    // The control's own visibility; the window also needs visible parents to show. Making a deferred control
    // visible makes its window when its parent has one.
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    // Visible on the screen: this window and every parent visible (windowless: would be, by the controls'
    // own visibility; deferred: never, since a control gets its window before it shows).
    bool Showing() const;
    bool Enabled() const;
    // Disabling the control that has the focus leaves the focus nowhere; enabling it again gives the focus back
    // to it, unless another control took it meanwhile (see TForm).
    void SetEnabled(bool enabled);
    // Makes a deferred control's window first.
    void SetFocus();
    // True when the keyboard focus is on this window or one of its child windows.
    bool Focused() const;

    const TBounds& Bounds() const { return FBounds; }
    void SetBounds(const TBounds& bounds);
    TAnchors Anchors() const { return FAnchors; }
    // Position and size in device pixels, relative to the parent's client area (deferred: where the window
    // will be placed; windowless: empty).
    RECT ClientBoundsInParent() const;

    const TFontSpec& Font() const { return FFont; }
    void SetFont(const TFontSpec& font);
    UINT Dpi() const;
    int Scale(int logical) const { return ScaleToDpi(logical, Dpi()); }

    // Moves the window to its bounds at the current DPI (anchors and alignment applied); containers
    // lay out their children too.
    virtual void UpdateLayout();
    // Hands the window the font of its description at the current DPI; containers recurse.
    virtual void UpdateFont();

protected:
    TControl() = default;

    // Creates the window, or only takes the settings when the control is windowless or deferred.
    // ownClass: the class is one of this layer's (registered on first use). className stays in use for a
    // deferred control: a string literal.
    void CreateHandle(TContainer* parent, const wchar_t* className, std::wstring_view caption, DWORD style,
                      DWORD exStyle, const TControlArgs& args, bool ownClass);
    // Called once the window exists, before it is laid out and shown: hands the window the state the object
    // holds beyond caption, style and enabled state (a deferred control's lines, ticks, selection, hints).
    virtual void HandleCreated() {}
    // The caption the object held before the window was made (for HandleCreated).
    const std::wstring& CaptionBeforeWindow() const { return FWindowlessCaption; }
    // Makes the windows of the deferred child controls (containers).
    virtual void CreateDeferredChildren() {}
    // Registers one of this layer's window classes once per process.
    static void RegisterOwnClass(const wchar_t* className, LPCWSTR cursor = IDC_ARROW, UINT classStyle = 0);

    virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // Controls that draw themselves: Paint covers the whole client area.
    virtual void Paint(HDC /*dc*/) {}
    // The painting messages of such a control, answered through Paint: no background erase (so nothing
    // flickers), WM_PAINT, and WM_PRINTCLIENT (for printing into another device context, as screenshots do).
    // Empty for any other message.
    std::optional<LRESULT> PaintMessage(UINT msg, WPARAM wParam);

    // A form made without windows sets this before CreateHandle; child controls take it from their parent
    // (or from TControlArgs::Windowless).
    void SetWindowless() { FWindowless = true; }

    // Notifications the parent hands back to the control that sent them; true when handled.
    virtual bool ParentCommand(WORD /*code*/) { return false; }
    virtual bool ParentNotify(NMHDR* /*header*/, LRESULT& /*result*/) { return false; }
    // The brush for WM_CTLCOLOR*, after setting the DC's colours; nullptr for the default.
    virtual HBRUSH ParentCtlColor(HDC /*dc*/) { return nullptr; }
    virtual bool ParentDrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }

    // The size the control takes by itself (auto-sized labels), in device pixels; empty when it takes its bounds.
    virtual std::optional<SIZE> AutoSizeExtent() const { return std::nullopt; }
    // Has a window or will get one: what is measured for it counts.
    bool Measurable() const { return FHandle || FDeferred || FMakingWindow; }
    // Where the window goes in the parent's client area at the current DPI (anchors, alignment and own size
    // applied), in device pixels.
    RECT PlacementInParent() const;
    // Measures one line of text in this control's font, in device pixels.
    SIZE MeasureText(std::wstring_view text) const;
    HFONT FontHandle() const;
    // Called once the window is gone (from WM_NCDESTROY).
    virtual void HandleDestroyed() {}
    // The window text that shows a caption, and the caption a window text shows (a button's added accelerator
    // mark, see TButton); the same text by default.
    virtual std::wstring WindowTextFor(std::wstring_view caption) const { return std::wstring(caption); }
    virtual std::wstring CaptionFromWindowText(std::wstring text) const { return text; }

    // Hands an exception caught in a window procedure to the form's error display.
    void ReportException() noexcept;

    friend class TContainer;
    friend class TForm;

private:
    static LRESULT CALLBACK OwnClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The procedure of a window of a system class (a button, a list) while it belongs to a control: the control
    // sees each message first and passes on what it does not handle to the class's own procedure.
    static LRESULT CALLBACK SubclassedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    // Makes the window from the settings the object holds, then the deferred children's windows; shows it
    // when visible.
    void MakeWindow();
    // Puts the window among its siblings' windows in the order the controls were made (z-order and tab order).
    void PlaceAmongSiblings();
    void Attach(HWND hwnd);
    void Detach();

    HWND FHandle = nullptr;
    bool FWindowless = false;
    bool FDeferred = false;
    bool FMakingWindow = false;  // the window is about to be made: placed before it exists
    WNDPROC FClassProc = nullptr;  // a system class's own procedure (see SubclassedProc)
    // What the window is made with (kept for a deferred control).
    const wchar_t* FClassName = nullptr;
    DWORD FStyle = 0;
    DWORD FExStyle = 0;
    std::wstring FWindowlessCaption;
    bool FWindowlessEnabled = true;
    TContainer* FParent = nullptr;
    bool FOwnClass = false;
    bool FVisible = true;
    TBounds FBounds;
    TAnchors FAnchors = DefaultAnchors;
    TAlign FAlign = TAlign::alNone;
    TFontSpec FFont;
};

}  // namespace ui
