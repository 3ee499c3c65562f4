// Opening files and addresses with the shell's "open" verb, behind an interface so tests can record it.
#pragma once
#include <windows.h>

#include <string>

namespace ui {

class IShellLauncher {
public:
    virtual ~IShellLauncher() = default;
    // Opens the file or address with no parameters and no working folder, in a normal window. A failure is
    // not reported.
    virtual void Open(HWND owner, const std::wstring& target) = 0;
};

// ShellExecuteW.
class TSystemShellLauncher : public IShellLauncher {
public:
    void Open(HWND owner, const std::wstring& target) override;
};

}  // namespace ui
