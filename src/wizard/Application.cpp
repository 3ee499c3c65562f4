#include "wizard/Application.h"

#include <commctrl.h>

#include "ui/Application.h"
#include "wizard/FrmPrincipal.h"

int RunApplication(HINSTANCE, int showCommand) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    try {
        TfrmPrincipal frmPrincipal;
        frmPrincipal.Show(showCommand);
        return ui::RunMessageLoop();
    } catch (...) {
        // Only the window's own construction can get here; every handler reports its errors itself.
        MessageBoxW(nullptr, ui::ExceptionMessage(std::current_exception()).c_str(), ui::ApplicationTitle().c_str(),
                    MB_OK | MB_ICONERROR);
        return 1;
    }
}
