/*
 * Starts a program, finds its windows through the process id and works them from outside with
 * window messages. The constructor launches the process and notes the time; a caller then waits
 * for the main window to answer, and the destructor asks the program to close before it resorts to
 * ending it. Apart from that, a window can be written out as a tab-separated tree and reduced to
 * its shape, and a watcher thread can time how long a window takes to answer.
 */
#include "OutsideWindow.h"

#include <psapi.h>

#include "BenchTable.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace Bench {

TOutsideProgram::TOutsideProgram(const std::wstring& exe, const std::wstring& arguments, TOutput output) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring commandLine = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    const std::wstring folder = Text::ExtractFileDir(exe);
    unique_handle nul;
    if (output == TOutput::Discarded) {
        // The handle must be inheritable, and CreateProcessW must be told to inherit, or the child
        // could not use NUL as its standard handles. The child gets its own copy, so closing this
        // one when the constructor ends does no harm.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        nul.reset(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr));
        THROW_LAST_ERROR_IF(nul.get() == INVALID_HANDLE_VALUE, "CreateFileW", L"NUL");
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = si.hStdOutput = si.hStdError = nul.get();
    }
    // The clock is read before CreateProcessW, so the cost of creating the process counts as
    // start-up time.
    FStartedAt = NowMs();
    THROW_LAST_ERROR_IF(!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, output == TOutput::Discarded,
                                        0, nullptr, folder.c_str(), &si, &pi),
                        "CreateProcessW", exe);
    FProcess.reset(pi.hProcess);
    CloseHandle(pi.hThread);
    FProcessId = pi.dwProcessId;
}

TOutsideProgram::~TOutsideProgram() {
    if (WaitForSingleObject(FProcess.get(), 0) == WAIT_OBJECT_0) return;
    // Messages are posted, not sent, so a program that has stopped answering cannot block the
    // destructor. An open box is closed first, since a modal box holds up the window that owns it.
    if (HWND box = MessageBoxWindow()) PostMessageW(box, WM_CLOSE, 0, 0);
    if (HWND main = MainWindow()) PostMessageW(main, WM_CLOSE, 0, 0);
    // The wizard asks whether to leave (Cancel's question): Yes.
    const ULONGLONG end = GetTickCount64() + 30000;
    // Each pass waits up to 20 ms for the process to end, then answers whatever box is showing, so
    // a question that appears late is answered too.
    while (WaitForSingleObject(FProcess.get(), 20) == WAIT_TIMEOUT && GetTickCount64() < end)
        if (HWND box = MessageBoxWindow()) PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    if (WaitForSingleObject(FProcess.get(), 0) != WAIT_OBJECT_0) {
        Say(L"  the program did not close; ending it");
        TerminateProcess(FProcess.get(), 1);
        // TerminateProcess returns before the process is gone, hence this second wait.
        WaitForSingleObject(FProcess.get(), 10000);
    }
}

HWND TOutsideProgram::MainWindow() const { return OutsideWindows::MainWindow(FProcessId); }

HWND TOutsideProgram::MessageBoxWindow() const { return OutsideWindows::MessageBoxWindow(FProcessId); }

// The deadline counts from this call; startedAt serves just as the zero point of the returned
// time.
double TOutsideProgram::WaitUntilAnswering(double startedAt, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < end) {
        if (HWND main = MainWindow()) {
            DWORD_PTR result = 0;
            if (SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result)) return NowMs() - startedAt;
        }
        // A box at this stage usually waits for a user who is not there, so its texts go into the
        // exception instead of letting the time run out.
        if (HWND box = MessageBoxWindow()) {
            std::wstring text;
            EnumChildWindows(
                box,
                [](HWND h, LPARAM p) CALLBACK -> BOOL {
                    *reinterpret_cast<std::wstring*>(p) += L" " + TextOf(h);
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&text));
            throw Exception(L"the program shows a message box before its window answers:" + text);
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

namespace {
void AddWindows(HWND parent, int depth, std::wstring& tree) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Skipping a hidden window skips everything inside it as well.
        if (!IsWindowVisible(child)) continue;
        RECT r{};
        GetWindowRect(child, &r);
        // Two points are the rectangle's corners, turned from screen coordinates into the parent's
        // client area.
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
        std::wstring text = TextOf(child);
        // Tabs and line breaks separate fields and lines in the tree, so they may not occur inside
        // a text.
        for (auto& c : text)
            if (c == L'\t' || c == L'\r' || c == L'\n') c = L' ';
        tree += std::to_wstring(depth) + L"\t" + ClassOf(child) + L"\t" + std::to_wstring(r.left) + L"\t" +
                std::to_wstring(r.top) + L"\t" + std::to_wstring(r.right - r.left) + L"\t" +
                std::to_wstring(r.bottom - r.top) + L"\t" + text + L"\n";
        AddWindows(child, depth + 1, tree);
    }
}
}  // namespace

std::wstring VisibleWindowTree(HWND main) {
    RECT r{};
    GetWindowRect(main, &r);
    std::wstring tree = L"0\t" + ClassOf(main) + L"\t0\t0\t" + std::to_wstring(r.right - r.left) + L"\t" +
                        std::to_wstring(r.bottom - r.top) + L"\t" + TextOf(main) + L"\n";
    AddWindows(main, 1, tree);
    return tree;
}

std::wstring TreeShape(const std::wstring& tree) {
    std::wstring shape;
    for (size_t at = 0; at < tree.size();) {
        size_t end = tree.find(L'\n', at);
        if (end == std::wstring::npos) end = tree.size();
        const std::wstring line = tree.substr(at, end - at);
        const size_t first = line.find(L'\t');
        const size_t second = line.find(L'\t', first + 1);
        // For a line starting "1, tab, STATIC, tab", the tabs are at 1 and 8, so 6 characters from
        // position 2 give "1 STATIC".
        if (first != std::wstring::npos)
            shape += (shape.empty() ? L"" : L"|") + line.substr(0, first) + L" " + line.substr(first + 1, second - first - 1);
        at = end + 1;
    }
    return shape;
}

TAnswerWatcher::TAnswerWatcher(HWND window) : FWindow(window) {
    FThread = std::thread([this] {
        while (!FStop) {
            const double start = NowMs();
            DWORD_PTR result = 0;
            // A window that hangs is given up after 60 s, which also limits how long Stop can wait
            // for the thread.
            SendMessageTimeoutW(FWindow, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
            const double waited = NowMs() - start;
            if (waited > FLongest) FLongest = waited;
            ++FProbes;
            Sleep(5);
        }
    });
}

TAnswerWatcher::~TAnswerWatcher() { (void)Stop(); }

// FLongest is not atomic: the thread writes it and it is read here after the join. A second call,
// such as the destructor's, finds nothing to join and returns the same value.
double TAnswerWatcher::Stop() {
    FStop = true;
    if (FThread.joinable()) FThread.join();
    return FLongest;
}

}  // namespace Bench
