// A program with a window, watched and driven from outside as a user and the system see it: started, its main
// window found, messages sent to it to see whether it answers, buttons clicked, its memory read, and closed.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "OutsideWindows.h"
#include "platform/UniqueHandle.h"

namespace Bench {

class TOutsideProgram {
public:
    enum class TOutput { Shared, Discarded };
    // Starts exe (in its own folder) with the given arguments; with Discarded its standard output and error go
    // to NUL instead of the bench's output (a console program's lines).
    explicit TOutsideProgram(const std::wstring& exe, const std::wstring& arguments = L"", TOutput output = TOutput::Shared);
    // Closes the main window and waits for the program; ends it only if it does not close within 30 s.
    ~TOutsideProgram();
    TOutsideProgram(const TOutsideProgram&) = delete;
    TOutsideProgram& operator=(const TOutsideProgram&) = delete;

    // Waits until the main window exists and answers a message; returns the milliseconds since the start.
    double WaitUntilAnswering(double startedAt, DWORD timeoutMs = 60000);
    double StartedAt() const { return FStartedAt; }
    HWND MainWindow() const;
    // The visible message box the program shows, or null.
    HWND MessageBoxWindow() const;
    // Peak working set of the process so far, in MB.
    double PeakWorkingSetMb() const;
    HANDLE Process() const { return FProcess.get(); }

private:
    unique_handle FProcess;
    DWORD FProcessId = 0;
    double FStartedAt = 0;
};

// Measures, on a thread of its own, how long each message sent to a window takes to be answered, from Start
// to Stop; the longest wait is the longest time the window did not answer.
class TAnswerWatcher {
public:
    explicit TAnswerWatcher(HWND window);
    ~TAnswerWatcher();
    TAnswerWatcher(const TAnswerWatcher&) = delete;
    TAnswerWatcher& operator=(const TAnswerWatcher&) = delete;
    // Stops watching and returns the longest wait in milliseconds.
    double Stop();
    int Probes() const { return FProbes; }

private:
    HWND FWindow;
    std::atomic<bool> FStop{false};
    std::atomic<int> FProbes{0};
    double FLongest = 0;
    std::thread FThread;
};

// The visible windows of a main window, parents before children, one line each for bench_themed_startup:
// depth, class, position in the parent's client area, size and text, separated by tabs (depth 0: the main
// window, its outer size).
std::wstring VisibleWindowTree(HWND main);
// The classes and depths of such a tree, "0 QZForm|1 QZPanel|2 STATIC|...", to tell two trees apart.
std::wstring TreeShape(const std::wstring& tree);

// The window helpers of the test fixtures, under the names the bench uses.
using OutsideWindows::ClassOf;
using OutsideWindows::Click;
using OutsideWindows::FindButton;
using OutsideWindows::FindChild;
using OutsideWindows::TextOf;
using OutsideWindows::WaitFor;

}  // namespace Bench
