// Runs a command line as a hidden child process and reads its standard output and error through pipes.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace ProcessRunner {

// Receives one line of the child's standard output, on the caller's thread, while the child runs.
// An exception it throws terminates the child (exit code 1223), waits for it and then travels on.
using LineReceiver = std::function<void(const std::wstring& line)>;

struct TProcessResult {
    bool Started = false;      // the process was created
    DWORD ExitCode = 0;        // exit code of the ended child; the system error code when it could not start
    std::wstring Output;       // standard output when no receiver was given: CR removed, each LF as CR LF
    std::wstring ErrorOutput;  // standard error, decoded, collected apart
    [[nodiscard]] bool Succeeded() const { return Started && ExitCode == 0; }
};

// The exit code given to a child that is terminated because the line receiver raised an error.
inline constexpr DWORD TerminatedExitCode = ERROR_CANCELLED;  // 1223

// Runs commandLine (the whole command line, program included) in the caller's current folder with the caller's
// environment and standard input; waits without a time limit. The child inherits its pipe ends and standard input
// and no other handle of this process. On a thread with a message pump (MessageWait) the wait lets window
// messages run, so the caller's window keeps answering while the child works. Output is decoded from the OEM code page.
// With a receiver, output is cut into lines as it arrives (see TLineSplitter) and handed over one by one;
// without one it is collected into Output. A process that cannot be created gives Started false and no line.
// Throws Win32Error only when the pipes themselves cannot be made.
TProcessResult Run(std::wstring_view commandLine, const LineReceiver& receiver = {});

// Cuts decoded console text into lines the way a console shows them. A line ends at a line feed, or at a carriage
// return that is neither followed by a line feed nor the last character received so far (that one waits for
// more text). A line ending at a carriage return is dropped: it is a progress line a console would overwrite.
// Other lines are handed over without their trailing carriage returns and line feeds.
class TLineSplitter {
public:
    explicit TLineSplitter(LineReceiver receiver) : FReceiver(std::move(receiver)) {}
    void Feed(std::wstring_view text);
    // Hands over the rest that has no line end (dropped when it ends with a carriage return).
    void Finish();

private:
    LineReceiver FReceiver;
    std::wstring FPending;
};

// Decodes bytes of a code page that arrive in pieces, keeping an incomplete multi-byte character for the next piece.
class TChunkDecoder {
public:
    explicit TChunkDecoder(UINT codePage) : FCodePage(codePage) {}
    std::wstring Decode(std::string_view bytes);
    std::wstring Flush();  // whatever is still held, decoded as it is

private:
    UINT FCodePage;
    std::string FHeld;
};

}  // namespace ProcessRunner
