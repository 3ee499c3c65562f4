// Program start: common controls, the main window and the message loop.
#pragma once
#include <windows.h>

// Returns the process exit code.
int RunApplication(HINSTANCE instance, int showCommand);
