/*
 * Sends lines to the output and error streams, each of which is settled once in the constructor.
 * An inherited handle is preferred, and the parent's console fills in only for a missing one.
 * WriteLine then needs just the stored target, whose Console flag selects the encoding and the
 * system call.
 */
#include "platform/ConsoleOutput.h"

#include <string>

#include "rtl/Text.h"

namespace {

// The mode itself is not used: the call fails for a file or a pipe, and that tells them from a
// console.
bool IsConsoleHandle(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

TConsoleOutput::TTarget TConsoleOutput::Inherited(DWORD stdHandle) {
    TTarget target;
    HANDLE handle = GetStdHandle(stdHandle);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return target;
    // A handle value left over from a starter that gave none names no open file.
    SetLastError(NO_ERROR);
    // FILE_TYPE_UNKNOWN can be a valid answer or a failure; only the last error, cleared
    // beforehand, tells which.
    if (GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return target;
    target.Handle = handle;
    target.Console = IsConsoleHandle(handle);
    return target;
}

TConsoleOutput::TConsoleOutput() : FOutput(Inherited(STD_OUTPUT_HANDLE)), FError(Inherited(STD_ERROR_HANDLE)) {
    if (FOutput.Handle && FError.Handle) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return;
    // Attached now (or already, ERROR_ACCESS_DENIED): the console's screen buffer stands in for what is missing.
    for (TTarget* target : {&FOutput, &FError}) {
        // A redirected stream keeps its file or pipe even when the other one falls back to the
        // console.
        if (target->Handle) continue;
        unique_hfile console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
        if (!console) continue;
        target->Handle = console.get();
        target->Console = true;
        // Handle keeps the raw value while Owned closes it later; inherited handles never get an
        // owner and stay open.
        target->Owned = std::move(console);
    }
}

bool TConsoleOutput::Available(TStream stream) const { return Target(stream).Handle != nullptr; }

void TConsoleOutput::WriteLine(std::wstring_view text, TStream stream) {
    TTarget& target = Target(stream);
    if (!target.Handle) return;
    std::wstring line;
    line.reserve(text.size() + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            line += L"\r\n";
            // The LF of a CR LF pair is skipped so the pair counts once: "a\r\n\nb" gives "a", an
            // empty line and "b".
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else {
            line += text[i];
        }
    }
    line += L"\r\n";
    if (target.Console) {
        DWORD written = 0;
        (void)WriteConsoleW(target.Handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    const std::string bytes = Text::ToUtf8(line);
    // WriteFile needs somewhere to put the count when no OVERLAPPED is given, though the count is
    // not looked at.
    DWORD written = 0;
    (void)WriteFile(target.Handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}
