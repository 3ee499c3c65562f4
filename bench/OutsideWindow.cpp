/*
 * Starts a program and times it by polling its windows, which are looked up afresh by process id,
 * so one that appears late is still found. The constructor notes the time just before the launch,
 * and the destructor asks the program to close before it uses force. TAnswerWatcher works apart
 * from this, probing one fixed window handle from its own thread.
 */
#include "OutsideWindow.h"

#include <psapi.h>

#include "BenchTable.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace Bench {

TOutsideProgram::TOutsideProgram(const std::wstring& exe, const std::wstring& arguments) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The path is quoted so that spaces in it do not split the program name. CreateProcessW may
    // write to this buffer, so it cannot be a constant.
    std::wstring commandLine = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    const std::wstring folder = Text::ExtractFileDir(exe);
    FStartedAt = NowMs();
    THROW_LAST_ERROR_IF(!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        folder.c_str(), &si, &pi),
                        "CreateProcessW", exe);
    FProcess.reset(pi.hProcess);
    CloseHandle(pi.hThread);
    FProcessId = pi.dwProcessId;
}

TOutsideProgram::~TOutsideProgram() {
    if (WaitForSingleObject(FProcess.get(), 0) == WAIT_OBJECT_0) return;
    // Close requests are posted, not sent, so a hung program cannot block here. The box goes first
    // because a modal one usually keeps its owner disabled.
    if (HWND box = MessageBoxWindow()) PostMessageW(box, WM_CLOSE, 0, 0);
    if (HWND main = MainWindow()) PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(FProcess.get(), 30000) != WAIT_OBJECT_0) {
        Say(L"  the program did not close; ending it");
        TerminateProcess(FProcess.get(), 1);
        WaitForSingleObject(FProcess.get(), 10000);
    }
}

HWND TOutsideProgram::MainWindow() const { return OutsideWindows::MainWindow(FProcessId); }

HWND TOutsideProgram::MessageBoxWindow() const { return OutsideWindows::MessageBoxWindow(FProcessId); }

double TOutsideProgram::WaitUntilAnswering(double startedAt, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < end) {
        if (HWND main = MainWindow()) {
            DWORD_PTR result = 0;
            // WM_NULL asks for nothing, but a reply shows that the window's thread is handling
            // messages.
            if (SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result)) return NowMs() - startedAt;
        }
        if (WaitForSingleObject(FProcess.get(), 1) == WAIT_OBJECT_0) throw Exception(L"the program ended before its window answered");
    }
    throw Exception(L"the program's window did not answer within the time allowed");
}

double TOutsideProgram::PeakWorkingSetMb() const {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    THROW_LAST_ERROR_IF(!GetProcessMemoryInfo(FProcess.get(), &counters, sizeof counters), "GetProcessMemoryInfo", L"");
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

TAnswerWatcher::TAnswerWatcher(HWND window) : FWindow(window) {
    FThread = std::thread([this] {
        while (!FStop) {
            const double start = NowMs();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(FWindow, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
            const double waited = NowMs() - start;
            if (waited > FLongest) FLongest = waited;
            ++FProbes;
            Sleep(5);
        }
    });
}

TAnswerWatcher::~TAnswerWatcher() { (void)Stop(); }

double TAnswerWatcher::Stop() {
    // A probe under way is waited out, up to 60 s. The join comes before FLongest is read, since
    // the thread writes that plain double without a lock; a second call skips the join and returns
    // the same value.
    FStop = true;
    if (FThread.joinable()) FThread.join();
    return FLongest;
}

}  // namespace Bench
