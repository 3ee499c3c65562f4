#include "platform/ProcessRunner.h"

#include <exception>
#include <vector>

#include "platform/MessageWait.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace ProcessRunner {

namespace {

// Output is read in pieces of at most this many bytes.
constexpr DWORD PieceSize = 255;
// How long to wait for the child between two looks at its pipes when neither has data. Window messages end the
// wait sooner on a thread that lets them run (MessageWait).
constexpr DWORD IdleWaitMs = 5;

struct TPipe {
    unique_handle Read;
    unique_handle Write;
};

// A pipe whose write end the child inherits; the read end stays with us.
TPipe MakePipe() {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    TPipe pipe;
    THROW_LAST_ERROR_IF(!CreatePipe(pipe.Read.put(), pipe.Write.put(), &sa, 0), "CreatePipe", L"");
    THROW_LAST_ERROR_IF(!SetHandleInformation(pipe.Read.get(), HANDLE_FLAG_INHERIT, 0), "SetHandleInformation", L"");
    return pipe;
}

// Reads what the pipe holds right now, in pieces; false when nothing was there.
bool ReadAvailable(HANDLE pipe, bool& closed, const std::function<void(std::string_view)>& sink) {
    if (closed) return false;
    bool any = false;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
            closed = true;  // every writer is gone and nothing is left
            return any;
        }
        if (available == 0) return any;
        char buffer[PieceSize];
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, available < PieceSize ? available : PieceSize, &got, nullptr)) {
            closed = true;
            return any;
        }
        if (got == 0) return any;
        any = true;
        sink(std::string_view(buffer, got));
    }
}

// The handles a child inherits: exactly the ones listed (PROC_THREAD_ATTRIBUTE_HANDLE_LIST), so it holds no
// other inheritable handle of this process (an open log file, another child's pipe) while it runs.
class TInheritedHandles {
public:
    explicit TInheritedHandles(std::vector<HANDLE> handles) : FHandles(std::move(handles)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        FBuffer.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(FBuffer.data());
        THROW_LAST_ERROR_IF(!InitializeProcThreadAttributeList(list, 1, 0, &size), "InitializeProcThreadAttributeList", L"");
        FList = list;
        THROW_LAST_ERROR_IF(!UpdateProcThreadAttribute(FList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, FHandles.data(),
                                                       FHandles.size() * sizeof(HANDLE), nullptr, nullptr),
                            "UpdateProcThreadAttribute", L"");
    }
    ~TInheritedHandles() {
        if (FList) DeleteProcThreadAttributeList(FList);
    }
    TInheritedHandles(const TInheritedHandles&) = delete;
    TInheritedHandles& operator=(const TInheritedHandles&) = delete;
    LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return FList; }

private:
    std::vector<HANDLE> FHandles;  // the attribute list points into it
    std::vector<unsigned char> FBuffer;
    LPPROC_THREAD_ATTRIBUTE_LIST FList = nullptr;
};

// The caller's standard input as an inheritable copy for the child, or null when there is none to pass on. A
// console handle of Windows 7 and earlier (low bits 11) is no kernel handle: it cannot be copied or listed, and
// a child started without a console could not use it anyway.
unique_handle InheritableStandardInput() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return {};
    if ((reinterpret_cast<ULONG_PTR>(input) & 3) == 3) return {};
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) return {};
    return unique_handle(copy);
}

void DeliverLine(const LineReceiver& receiver, std::wstring_view line) {
    size_t n = line.size();
    while (n > 0 && (line[n - 1] == L'\r' || line[n - 1] == L'\n')) --n;
    receiver(std::wstring(line.substr(0, n)));
}

std::wstring NormaliseLineEnds(std::wstring_view text) {
    std::wstring r;
    r.reserve(text.size() + text.size() / 16);
    for (wchar_t c : text) {
        if (c == L'\r') continue;
        if (c == L'\n') r += L"\r\n";
        else r += c;
    }
    return r;
}

}  // namespace

void TLineSplitter::Feed(std::wstring_view text) {
    FPending += text;
    size_t start = 0;
    for (size_t i = 0; i < FPending.size(); ++i) {
        const wchar_t c = FPending[i];
        if (c == L'\n') {
            std::wstring line = FPending.substr(start, i - start);
            start = i + 1;
            DeliverLine(FReceiver, line);
        } else if (c == L'\r') {
            if (i + 1 == FPending.size()) break;  // may still be followed by a line feed
            if (FPending[i + 1] == L'\n') continue;
            start = i + 1;  // a line overwritten in place on a console: dropped
        }
    }
    FPending.erase(0, start);
}

void TLineSplitter::Finish() {
    std::wstring rest;
    rest.swap(FPending);
    if (rest.empty() || rest.back() == L'\r') return;
    DeliverLine(FReceiver, rest);
}

std::wstring TChunkDecoder::Decode(std::string_view bytes) {
    FHeld.append(bytes);
    size_t complete = FHeld.size();
    if (FCodePage == CP_UTF8) {
        // Keep back a sequence whose continuation bytes have not arrived yet.
        size_t i = FHeld.size();
        size_t back = 0;
        while (i > 0 && back < 4 && (static_cast<unsigned char>(FHeld[i - 1]) & 0xC0) == 0x80) {
            --i;
            ++back;
        }
        if (i > 0) {
            const unsigned char lead = static_cast<unsigned char>(FHeld[i - 1]);
            const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (need > back + 1) complete = i - 1;
        }
    } else {
        size_t i = 0;
        while (i < FHeld.size()) {
            if (IsDBCSLeadByteEx(FCodePage, static_cast<BYTE>(FHeld[i]))) {
                if (i + 1 == FHeld.size()) break;
                i += 2;
            } else {
                ++i;
            }
        }
        complete = i < FHeld.size() ? i : FHeld.size();
    }
    std::wstring text = Text::FromCodePage(std::string_view(FHeld).substr(0, complete), FCodePage);
    FHeld.erase(0, complete);
    return text;
}

std::wstring TChunkDecoder::Flush() {
    std::wstring text = Text::FromCodePage(FHeld, FCodePage);
    FHeld.clear();
    return text;
}

TProcessResult Run(std::wstring_view commandLine, const LineReceiver& receiver) {
    TProcessResult result;
    TPipe out = MakePipe();
    TPipe err = MakePipe();

    unique_handle input = InheritableStandardInput();
    std::vector<HANDLE> inherited{out.Write.get(), err.Write.get()};
    if (input) inherited.push_back(input.get());
    TInheritedHandles handleList(inherited);

    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof(si);
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.StartupInfo.wShowWindow = SW_HIDE;
    si.StartupInfo.hStdInput = input.get();
    si.StartupInfo.hStdOutput = out.Write.get();
    si.StartupInfo.hStdError = err.Write.get();
    si.lpAttributeList = handleList.Get();

    // CreateProcessW may write into the command line, so it gets its own buffer.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, TRUE,
                        NORMAL_PRIORITY_CLASS | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                        &si.StartupInfo, &pi)) {
        result.ExitCode = GetLastError();
        return result;
    }
    result.Started = true;
    unique_handle process(pi.hProcess);
    unique_handle thread(pi.hThread);
    // Only the child may hold the write ends now, so the pipes report their end when it ends.
    out.Write.reset();
    err.Write.reset();
    input.reset();

    const UINT oem = GetOEMCP();
    TChunkDecoder outDecoder(oem);
    TChunkDecoder errDecoder(oem);
    std::wstring collected;
    TLineSplitter splitter(receiver);
    auto takeOutput = [&](std::wstring_view text) {
        if (receiver)
            splitter.Feed(text);
        else
            collected += text;
    };

    try {
        bool outClosed = false;
        bool errClosed = false;
        bool ended = false;
        for (;;) {
            // Standard error is drained as well, so a child that writes much there never blocks.
            bool any = ReadAvailable(out.Read.get(), outClosed, [&](std::string_view b) { takeOutput(outDecoder.Decode(b)); });
            any |= ReadAvailable(err.Read.get(), errClosed,
                                 [&](std::string_view b) { result.ErrorOutput += errDecoder.Decode(b); });
            if (ended) {
                if (!any) break;  // the child has ended and its pipes are empty
            } else if (!any) {
                ended = MessageWait::WaitFor(process.get(), IdleWaitMs);
            }
        }
        takeOutput(outDecoder.Flush());
        result.ErrorOutput += errDecoder.Flush();
        if (receiver) splitter.Finish();
    } catch (...) {
        TerminateProcess(process.get(), TerminatedExitCode);
        WaitForSingleObject(process.get(), INFINITE);
        throw;
    }

    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    THROW_LAST_ERROR_IF(!GetExitCodeProcess(process.get(), &code), "GetExitCodeProcess", L"");
    result.ExitCode = code;
    if (!receiver) result.Output = NormaliseLineEnds(collected);
    return result;
}

}  // namespace ProcessRunner
