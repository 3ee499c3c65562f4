// A top-level window: client size in logical pixels scaled to the window's DPI, single border with the
// system menu and minimise box, centred on its monitor, with its own background colour and font.
// It follows WM_DPICHANGED by re-laying out every control with fonts made for the new DPI.
// Like a dialog box, it remembers which of its controls had the focus when it is deactivated (a message box
// opens, the user switches programs) and gives the focus back to that control when it is activated again;
// a plain window would otherwise take the focus itself.
#pragma once
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "ui/Container.h"
#include "ui/Pictures.h"

namespace ui {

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
};

class TForm : public TContainer {
public:
    ~TForm() override;

    // Shows the window and gives the active control the focus.
    void Show(int showCommand = SW_SHOWNORMAL);
    // The window's icons (title bar and task bar), drawn from one of the program's pictures at the sizes the
    // system asks for at the window's DPI.
    void SetIconPicture(TPictureKind kind);
    // The control that gets the focus when the window is shown.
    void SetActiveControl(TControl* control) { FActiveControl = control; }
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
    void ApplyDpi(UINT dpi, const RECT* suggested);
    SIZE WindowSizeForClient() const;
    void ClickCancelButton();
    void RememberFocus();
    // Gives the focus back to the remembered control; false when there is none that can take it.
    bool RestoreFocus();

    TControl* FActiveControl = nullptr;
    HWND FFocusBeforeDeactivation = nullptr;
    std::optional<TPictureKind> FIconPicture;
    unique_hicon FBigIcon, FSmallIcon;
    UINT FDpi = 96;
    TFontCache FFonts;
    bool FMainForm = true;
    bool FWindowlessClosed = false;
    int FClientWidth = 0;
    int FClientHeight = 0;
};

}  // namespace ui
