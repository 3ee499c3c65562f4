// A top-level window: client size in logical pixels scaled to the window's DPI, single border with the
// system menu and minimise box, centred on its monitor, with its own background colour and font.
// It follows WM_DPICHANGED by re-laying out every control with fonts made for the new DPI.
// Like a dialog box, it remembers which of its controls had the focus when it is deactivated (a message box
// opens, the user switches programs) and gives the focus back to that control when it is activated again
// (to its active control when none had it); a plain window would otherwise take the focus itself.
//
// Keyboard, as in a dialog box: Tab and Shift+Tab go round the showing, enabled tab stops of the whole window in
// window order (into containers that hold controls); Escape presses the Cancel button; Enter presses the
// focused push button, else the default button; a control that wants one of these keys (a list that is
// dropped down, a link) gets it instead. Arrows and accelerators (Alt+letter) are the system's dialog handling.
// A child window that asks its parent to close (a multi-line edit does on Escape) or to move the focus
// (WM_NEXTDLGCTL) is heard the same way, never as closing that child.
//
// Size: the window takes its client size at its DPI, shrunk to fit the work area of its monitor down to its
// minimum client size (anchored children follow), and never leaves the work area where it fits.
#pragma once
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "ui/Container.h"
#include "ui/Pictures.h"

namespace ui {

class TButton;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

struct TFormArgs {
    std::wstring Caption{};
    int ClientWidth = 640;
    int ClientHeight = 480;
    TColor Color = clBtnFace;
    TFontSpec Font{};
    // The main form ends the message loop when its window is destroyed.
    bool MainForm = true;
    // No window at all, for this form or its controls: they keep their state in the objects (see TControl).
    // Show does nothing; Close runs OnCloseQuery and OnClose, and the form counts as closed when freed.
    bool Windowless = false;
    // The smallest client size the window may shrink to on a small work area, in logical pixels; 0: the
    // client size (it does not shrink that way).
    int MinClientWidth = 0;
    int MinClientHeight = 0;
};

class TForm : public TContainer {
public:
    ~TForm() override;

    // Shows the window and gives the active control the focus.
    void Show(int showCommand = SW_SHOWNORMAL);
    // The window's icons (title bar and task bar), drawn from one of the program's pictures at the sizes the
    // system asks for at the window's DPI.
    void SetIconPicture(TPictureKind kind);
    // The control that gets the focus when the window is shown, or activated with the focus nowhere.
    void SetActiveControl(TControl* control) { FActiveControl = control; }
    TControl* ActiveControl() const { return FActiveControl; }
    // The button Enter presses while the focus is not on another push button; it shows the default frame
    // meanwhile. nullptr: none.
    void SetDefaultButton(TButton* button);
    TButton* DefaultButton() const { return FDefaultButton; }
    // Enter: the focused push button, else the default button; false when none was pressed.
    bool PressDefaultButton();
    // Escape: the first showing, enabled Cancel button; false when there is none.
    bool PressCancelButton();
    // Moves the focus to the next (or previous) tab stop, round the window.
    void SelectNext(bool forward);
    // Sizes and centres the window in a work area (see above).
    void PlaceInWorkArea(const RECT& workArea);
    // Asks OnCloseQuery, runs OnClose, then destroys the window (or hides or minimises it, as the action says).
    void Close();
    bool Closed() const { return Windowless() ? FWindowlessClosed : ExistingHandle() == nullptr; }

    UINT CurrentDpi() const { return FDpi; }
    TFontCache& Fonts() { return FFonts; }

    // Set CanClose to false to keep the window open.
    std::function<void(bool& CanClose)> OnCloseQuery;
    std::function<void(TCloseAction& Action)> OnClose;
    // The error display for exceptions caught in this form's window procedures; empty: a plain message box.
    std::function<void(std::exception_ptr)> OnException;
    void HandleException(std::exception_ptr error) noexcept;

    // Dialog keyboard handling (Tab, arrows, accelerators, Escape) for a message of one of the live forms.
    static bool PreTranslateMessage(MSG& msg);

protected:
    TForm();
    void CreateForm(const TFormArgs& args);
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void HandleDestroyed() override;
    // Destroys the window now. A derived form calls it first in its destructor, so that no message reaches
    // the derived part once it is gone.
    void DestroyHandle();

private:
    friend class TControl;
    friend class TButton;
    void ApplyDpi(UINT dpi, const RECT* suggested);
    SIZE WindowSizeForClient() const;
    // Places the window in the work area, at the given top-left corner when it fits there, else centred.
    void PlaceWindow(const RECT& workArea, const POINT* preferred);
    // Tab, Escape and Enter for a message of one of this form's windows; true when handled.
    bool HandleDialogKey(const MSG& msg);
    // The focus moved to the window (nullptr: none of ours): which button shows the default frame.
    void FocusMoved(HWND focus);
    void FocusLostByDisabling(TControl& control);
    void ControlEnabled(TControl& control);
    void RememberFocus();
    // Gives the focus back to the remembered control; false when there is none that can take it.
    bool RestoreFocus();

    TControl* FActiveControl = nullptr;
    TButton* FDefaultButton = nullptr;
    TButton* FFramedButton = nullptr;
    TControl* FFocusLostByDisabling = nullptr;
    HWND FFocusBeforeDeactivation = nullptr;
    std::optional<TPictureKind> FIconPicture;
    unique_hicon FBigIcon, FSmallIcon;
    UINT FDpi = 96;
    TFontCache FFonts;
    bool FMainForm = true;
    bool FWindowlessClosed = false;
    int FClientWidth = 0;
    int FClientHeight = 0;
    int FMinClientWidth = 0;
    int FMinClientHeight = 0;
};

}  // namespace ui
