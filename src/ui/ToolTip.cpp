/*
 * Gives one control a tool-tip window, made when the first non-empty text is set and updated in
 * place afterwards. SetText records the parent and control handles at creation, and later messages
 * use that pair to find the tool again. Without a tool-tip window, Text falls back to the stored
 * string.
 */
#include "ui/ToolTip.h"

#include <commctrl.h>

#include "ui/Container.h"
#include "ui/Form.h"

namespace ui {

namespace {

TTTOOLINFOW ToolInfo(HWND parent, HWND tool, wchar_t* text) {
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    // The id is the control's window handle, and the tool-tip subclasses that window to see its
    // mouse messages, so no one has to relay them.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = parent;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = text;
    return info;
}

}  // namespace

TToolTip::~TToolTip() {
    if (FWindow && IsWindow(FWindow)) DestroyWindow(FWindow);
}

void TToolTip::SetText(TControl& control, const std::wstring& text) {
    FText = text;
    if (control.Windowless()) return;
    if (!control.ExistingHandle() || !control.Parent()) return;
    // The tool structure takes a non-const text pointer, hence a writable copy.
    std::wstring copy = text;
    if (!FWindow || !IsWindow(FWindow)) {
        if (text.empty()) return;
        HWND owner = control.Form() ? control.Form()->ExistingHandle() : control.Parent()->ExistingHandle();
        // TTS_ALWAYSTIP shows the tip even while the form is inactive; TTS_NOPREFIX keeps
        // ampersands in the text as they are.
        FWindow = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        if (!FWindow) return;
        FParent = control.Parent()->ExistingHandle();
        FTool = control.ExistingHandle();
        TTTOOLINFOW info = ToolInfo(FParent, FTool, copy.data());
        SendMessageW(FWindow, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        return;
    }
    TTTOOLINFOW info = ToolInfo(FParent, FTool, copy.data());
    SendMessageW(FWindow, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

std::wstring TToolTip::Text() const {
    if (!FWindow || !IsWindow(FWindow)) return FText;
    wchar_t buffer[512] = L"";
    TTTOOLINFOW info = ToolInfo(FParent, FTool, buffer);
    SendMessageW(FWindow, TTM_GETTEXTW, static_cast<WPARAM>(std::size(buffer)), reinterpret_cast<LPARAM>(&info));
    return buffer;
}

}  // namespace ui
