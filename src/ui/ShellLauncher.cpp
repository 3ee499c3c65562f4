/*
 * Passes the target to ShellExecuteW and drops the result.
 */
#include "ui/ShellLauncher.h"

#include <shellapi.h>

namespace ui {

void TSystemShellLauncher::Open(HWND owner, const std::wstring& target) {
    ShellExecuteW(owner, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace ui
