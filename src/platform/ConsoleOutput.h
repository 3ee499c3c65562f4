// Lines for the console a program of the window subsystem was started from. Such a program has no console
// of its own: a line goes to the standard output or error handle its starter handed it (a file or a pipe
// when redirected, written in UTF-8), else to the console of the parent process, attached on first use and
// written as UTF-16; with neither it goes nowhere. A failed write (a reader that went away) is ignored, so
// output never ends the program's work.
#pragma once
#include <windows.h>

#include <string_view>

#include "platform/UniqueHandle.h"

class TConsoleOutput {
public:
    enum class TStream { sOutput, sError };

    // Finds the handles now: the inherited ones, and the parent's console for any that is missing.
    TConsoleOutput();
    TConsoleOutput(const TConsoleOutput&) = delete;
    TConsoleOutput& operator=(const TConsoleOutput&) = delete;

    // True when lines written to the stream reach a console, a file or a pipe.
    bool Available(TStream stream = TStream::sOutput) const;
    // Writes the text and a line end; every CR, LF or CR LF inside it becomes one CR LF.
    void WriteLine(std::wstring_view text, TStream stream = TStream::sOutput);

private:
    struct TTarget {
        HANDLE Handle = nullptr;  // owned by Owned when this object opened it
        bool Console = false;     // a console screen buffer: written with WriteConsoleW
        unique_hfile Owned;
    };
    static TTarget Inherited(DWORD stdHandle);
    TTarget& Target(TStream stream) { return stream == TStream::sError ? FError : FOutput; }
    const TTarget& Target(TStream stream) const { return stream == TStream::sError ? FError : FOutput; }

    TTarget FOutput, FError;
};
