#include "OutsideWindow.h"

#include <psapi.h>

#include <vector>

#include "BenchTable.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace Bench {

namespace {
struct TFind {
    DWORD ProcessId;
    std::vector<HWND> Found;
};

std::vector<HWND> TopLevelWindows(DWORD processId) {
    TFind find{processId, {}};
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
            auto* f = reinterpret_cast<TFind*>(p);
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            if (pid == f->ProcessId && IsWindowVisible(h)) f->Found.push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.Found;
}
}  // namespace

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    wchar_t text[1024] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 10000, nullptr);
    return text;
}

HWND FindChild(HWND parent, const std::wstring& className, const std::function<bool(const std::wstring&)>& test) {
    struct TSearch {
        const std::wstring* ClassName;
        const std::function<bool(const std::wstring&)>* Test;
        HWND Found = nullptr;
    } search{&className, &test};
    EnumChildWindows(
        parent,
        [](HWND h, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<TSearch*>(p);
            if (!IsWindowVisible(h) || !Text::SameText(ClassOf(h), *s->ClassName)) return TRUE;
            if (!(*s->Test)(TextOf(h))) return TRUE;
            s->Found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

HWND FindButton(HWND parent, const std::wstring& caption) {
    return FindChild(parent, L"Button", [&](const std::wstring& t) { return t == caption; });
}

bool WaitFor(const std::function<bool()>& ready, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < end) {
        if (ready()) return true;
        Sleep(2);
    }
    return ready();
}

void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

TOutsideProgram::TOutsideProgram(const std::wstring& exe, const std::wstring& arguments) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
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
    if (HWND box = MessageBoxWindow()) PostMessageW(box, WM_CLOSE, 0, 0);
    if (HWND main = MainWindow()) PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(FProcess.get(), 30000) != WAIT_OBJECT_0) {
        Say(L"  the program did not close; ending it");
        TerminateProcess(FProcess.get(), 1);
        WaitForSingleObject(FProcess.get(), 10000);
    }
}

HWND TOutsideProgram::MainWindow() const {
    for (HWND h : TopLevelWindows(FProcessId))
        if (ClassOf(h) != L"#32770" && GetWindow(h, GW_OWNER) == nullptr) return h;
    return nullptr;
}

HWND TOutsideProgram::MessageBoxWindow() const {
    for (HWND h : TopLevelWindows(FProcessId))
        if (ClassOf(h) == L"#32770") return h;
    return nullptr;
}

double TOutsideProgram::WaitUntilAnswering(double startedAt, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < end) {
        if (HWND main = MainWindow()) {
            DWORD_PTR result = 0;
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
    FStop = true;
    if (FThread.joinable()) FThread.join();
    return FLongest;
}

}  // namespace Bench
