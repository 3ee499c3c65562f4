// Entry point: creates the main window and runs the message loop until it closes.
#include <windows.h>

#include "wizard/Application.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    return RunApplication(instance, showCommand);
}
