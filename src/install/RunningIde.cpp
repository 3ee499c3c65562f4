#include "install/RunningIde.h"

#include "common/QZSistema.h"

bool DelphiIdeIsRunning() {
    // The 64-bit IDE runs as bin64\bds.exe, the same image name as the 32-bit one; some installations name
    // it bds64.exe.
    return TSistema::GetProcessoAberto(L"BDS.EXE") || TSistema::GetProcessoAberto(L"BDS64.EXE");
}
