// Push button.
//
// Default frame: the form decides which of its buttons shows the thick frame of the button Enter presses (see
// TForm::SetDefaultButton); a button keeps that state while its window does not exist yet.
// Accelerator: a letter that presses the button with Alt without being part of its caption: the window text
// underlines the letter's first occurrence in whatever caption the button shows, while Caption() stays the
// caption as given. A caption that marks its own accelerator ("&") keeps it.
#pragma once
#include <functional>
#include <string>

#include "ui/Container.h"

namespace ui {

struct TButtonArgs {
    TControlArgs Common{};
    std::wstring Caption{};  // "&" marks the keyboard accelerator
    bool Cancel = false;   // pressed by the Escape key
    wchar_t Accelerator = 0;  // see above; 0: none beyond the caption's own
};

class TButton : public TControl {
public:
    static TButton* Create(TContainer& parent, const TButtonArgs& args);

    std::function<void(TButton& Sender)> OnClick;
    bool IsCancel() const { return FCancel; }
    // Presses the button as the user would (BM_CLICK). A hidden or disabled button is not pressed; returns
    // whether it was.
    bool Click();
    // Presses the button the way a key of the window does (Enter, Escape): the button acts, the focus stays
    // where it is. A hidden or disabled button is not pressed; returns whether it was.
    bool PressByKey();
    // Shows the default frame now (the form's choice, see TForm).
    bool HasDefaultFrame() const { return FDefaultFrame; }

protected:
    TButton() = default;
    bool ParentCommand(WORD code) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void HandleCreated() override;
    std::wstring WindowTextFor(std::wstring_view caption) const override;
    std::wstring CaptionFromWindowText(std::wstring text) const override;

private:
    friend class TForm;
    void SetDefaultFrame(bool frame);

    bool FCancel = false;
    bool FDefaultFrame = false;
    wchar_t FAccelerator = 0;
};

}  // namespace ui
