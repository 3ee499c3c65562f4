// Process-wide pieces of the control layer: the application title, the default error display and the
// message loops (the main loop and the pump that lets pending messages run inside a long step).
#pragma once
#include <windows.h>

#include <exception>
#include <string>

namespace ui {

class IMessageDialogs;

// The executable's file name without its extension (the application title is never set otherwise).
std::wstring ApplicationTitle();

// The message an exception carries: Exception's own text, std::exception::what() read as UTF-8,
// or a fixed text for anything else.
std::wstring ExceptionMessage(std::exception_ptr error);

// The default error display: one message box with the application title, an error icon and an OK button.
// A message that does not end in '.' or a character below it gets a period, as the toolkit's display adds one.
void ShowException(IMessageDialogs& dialogs, HWND owner, std::exception_ptr error) noexcept;

// Lets every pending window message run, then returns. A WM_QUIT met on the way is posted again so the
// main loop still sees it.
void ProcessMessages();

// Runs the main message loop until WM_QUIT; returns its exit code.
int RunMessageLoop();

}  // namespace ui
