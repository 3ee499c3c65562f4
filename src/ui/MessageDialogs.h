// Message boxes behind one interface: the program asks through it, tests install one that records and answers.
#pragma once
#include <windows.h>

#include <string>

namespace ui {

class IMessageDialogs {
public:
    virtual ~IMessageDialogs() = default;
    // Shows a message box with the given MB_* flags; returns the button pressed (IDOK, IDYES, ...).
    virtual int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) = 0;
};

// MessageBoxW itself.
class TSystemMessageDialogs : public IMessageDialogs {
public:
    int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) override;
};

// The toolkit's plain message: the text, the application title as caption and one OK button.
void ShowMessage(IMessageDialogs& dialogs, HWND owner, const std::wstring& text);

}  // namespace ui
