// The tool-tip of one control: a tool-tip window, owned by the control's form, that shows a text while the
// mouse rests on the control. The control must receive mouse messages (a static control needs SS_NOTIFY).
#pragma once
#include <windows.h>

#include <string>

namespace ui {

class TControl;

class TToolTip {
public:
    TToolTip() = default;
    // Destroys the tool-tip window unless the form's window already took it along.
    ~TToolTip();
    TToolTip(const TToolTip&) = delete;
    TToolTip& operator=(const TToolTip&) = delete;

    // Shows text for control; the window is made on first use. An empty text shows nothing. For a control
    // without a window (windowless, or deferred and not made yet) the text is only kept.
    void SetText(TControl& control, const std::wstring& text);
    // The text as the tool-tip window holds it (without a tool-tip window: the text last set); empty when there
    // is none.
    std::wstring Text() const;

private:
    HWND FWindow = nullptr;  // owned by the form's window; destroyed with it or by our destructor
    HWND FParent = nullptr;  // the control's parent and the control: the tool's identity
    HWND FTool = nullptr;
    std::wstring FText;  // the text last set
};

}  // namespace ui
