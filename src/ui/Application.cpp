#include "ui/Application.h"

#include "platform/FileSystem.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"
#include "ui/Form.h"
#include "ui/MessageDialogs.h"

namespace ui {

std::wstring ApplicationTitle() {
    std::wstring name = Text::ExtractFileName(FileSystem::ModuleFileName());
    return Text::ChangeFileExt(name, L"");
}

std::wstring ExceptionMessage(std::exception_ptr error) { return ExceptionText(error); }

void ShowException(IMessageDialogs& dialogs, HWND owner, std::exception_ptr error) noexcept {
    try {
        std::wstring text = ExceptionMessage(error);
        // "Failed" becomes "Failed.", while "Done!" stays, as '!' sorts below '.'.
        if (!text.empty() && text.back() > L'.') text += L'.';
        dialogs.ShowMessageBox(owner, text, ApplicationTitle(), MB_OK | MB_ICONERROR);
    } catch (...) {
    }
}

void ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            // Going on would fetch the reposted WM_QUIT again and never end.
            break;
        }
        if (TForm::PreTranslateMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

int RunMessageLoop() {
    MSG msg;
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        // -1 reports a failed call, which leaves no valid message to dispatch.
        if (got == -1) return 1;
        if (TForm::PreTranslateMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace ui
