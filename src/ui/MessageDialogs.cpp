/*
 * Passes message box requests to the system; ShowMessage goes through the given interface, so
 * whichever implementation is installed receives it.
 */
#include "ui/MessageDialogs.h"

#include "ui/Application.h"

namespace ui {

int TSystemMessageDialogs::ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

void ShowMessage(IMessageDialogs& dialogs, HWND owner, const std::wstring& text) {
    dialogs.ShowMessageBox(owner, text, ApplicationTitle(), MB_OK);
}

}  // namespace ui
