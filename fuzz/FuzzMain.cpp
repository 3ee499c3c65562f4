// A mutation fuzzer for the text readers (see FuzzTargets.h).
//
//   fuzz_parsers run <target|all> <seconds> <seeds folder> <output folder> [--seed N] [--timeout-ms N] [--max-size N]
//   fuzz_parsers replay <target> <file>...
//   fuzz_parsers list
//
// "run" gives each target the seconds given. The inputs are made and read by a worker process, so that a crash
// or a hang cannot take the fuzzer with it: before reading an input the worker puts it into memory shared with
// the fuzzer, which saves it when the worker dies or runs past the time limit, then starts a new worker. The
// seed fixes the inputs: the same seed makes the same inputs. Faults land in <output>\<target>\ as crash-N.bin,
// hang-N.bin or failure-N.bin (an exception that is not the project's own refusal), with a .txt beside each.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "Mutator.h"
#include "platform/FileSystem.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"

namespace {

// 1,048,576 bytes, the fixed size of the shared buffer. Run caps --max-size at it, so that inputs
// kept to that size fit when Worker copies them.
constexpr size_t kMaxInputLimit = 1u << 20;

// Input comes last so that FuzzTarget can clear everything before it and leave the large buffer as
// it is.
struct SharedState {
    volatile LONG64 Started;    // inputs begun
    volatile LONG64 Done;       // inputs finished (one less than Started while one is read)
    volatile LONG64 StartTick;  // when the current input was begun
    volatile LONG Size;         // bytes of the current input
    wchar_t Message[1024];      // why the worker stopped, when it could say
    char Input[kMaxInputLimit];
};

// The pointer refers into the table that FuzzTargets() keeps for the whole run, so callers may
// hold on to it. An unknown name gives null, which Worker and Replay turn into exit code 2.
const TFuzzTarget* FindTarget(const std::string& name) {
    for (const auto& t : FuzzTargets())
        if (t.Name == name) return &t;
    return nullptr;
}

std::vector<std::string> LoadSeeds(const std::wstring& folder) {
    std::vector<std::string> seeds;
    for (const auto& e : FileSystem::ListEntries(folder + L"\\*"))
        if (!(e.Attributes & FILE_ATTRIBUTE_DIRECTORY)) seeds.push_back(FileSystem::ReadAllBytes(folder + L"\\" + e.Name));
    // An empty folder still yields one empty seed, so the mutator is not handed an empty list.
    if (seeds.empty()) seeds.emplace_back();
    return seeds;
}

std::wstring Widen(const std::string& s) { return Text::FromUtf8(s); }

// The project's own refusal of a bad input; an index or abstract-call error is a fault of the code instead.
enum class Outcome { Read, Refused, Fault };

// Turns the way target.Run ends into an outcome. Handlers are tried from the top, so the list and
// abstract-call errors are named before Exception, whose handler returns Refused; the others fall
// through to Fault at the end. After a normal read message stays untouched.
Outcome RunOne(const TFuzzTarget& target, std::string_view input, const std::wstring& scratch, std::wstring& message) {
    try {
        target.Run(input, scratch);
        return Outcome::Read;
    } catch (const EListError& e) {
        message = L"EListError: " + e.Message();
    } catch (const EAbstractError& e) {
        message = L"EAbstractError: " + e.Message();
    } catch (const Exception& e) {
        message = e.Message();
        return Outcome::Refused;
    } catch (const std::exception& e) {
        message = L"std::exception: " + Text::FromUtf8(e.what());
    } catch (...) {
        message = L"an exception of an unknown type";
    }
    return Outcome::Fault;
}

// The exception code becomes the exit code, so an access violation shows up as 0xC0000005 in the
// text FuzzTarget saves. The return value only satisfies the signature, since the process ends
// before it is used.
LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* info) {
    // Nothing else: after a fault the heap and the runtime's locks may be broken.
    TerminateProcess(GetCurrentProcess(), info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0xDEAD);
    return EXCEPTION_EXECUTE_HANDLER;
}

// A crash ends the process at once, with the exception code as its exit code (no crash dialog, no debugger).
void EndProcessOnCrash() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(EndOnCrash);
    // The default handler calls abort, which in Microsoft's runtime exits with code 3, and
    // FuzzTarget takes 3 for a failure with a message. A code of its own keeps this case a crash.
    std::set_terminate([] { TerminateProcess(GetCurrentProcess(), 0xDEAD0001); });
}

// Runs in the child process until it is killed or an input faults. It returns 2 when a setup step
// fails, before an input is begun, and 3 after a fault that RunOne caught; a crash returns nothing
// and leaves only its exit code.
int Worker(const std::string& targetName, const std::wstring& seedsRoot, unsigned long long seed, size_t maxSize,
           const std::wstring& mapping, const std::wstring& scratch) {
    EndProcessOnCrash();
    const TFuzzTarget* target = FindTarget(targetName);
    if (!target) return 2;
    HANDLE map = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, mapping.c_str());
    if (!map) return 2;
    auto* shared = static_cast<SharedState*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedState)));
    if (!shared) return 2;
    if (!FileSystem::ForceDirectories(scratch)) return 2;

    const std::vector<std::string> seeds = LoadSeeds(seedsRoot + L"\\" + Widen(target->Seeds));
    TMutator mutator(seed, target->Tokens, maxSize);
    for (;;) {
        const std::string input = mutator.Next(seeds);
        // Buffer, size and start tick are in place before Started goes up. Once the fuzzer sees
        // Started above Done it may save the buffer or measure the time, and an earlier increment
        // would let it pair this input with the last one's tick and report a false hang.
        memcpy(shared->Input, input.data(), input.size());
        shared->Size = static_cast<LONG>(input.size());
        shared->StartTick = static_cast<LONG64>(GetTickCount64());
        InterlockedIncrement64(&shared->Started);
        std::wstring message;
        if (RunOne(*target, input, scratch, message) == Outcome::Fault) {
            // At most 1023 characters are copied; FuzzTarget cleared the array before the start,
            // so its last element stays the terminator. Done stays behind Started, which tells the
            // fuzzer that the input in the buffer is the one at fault.
            wcsncpy(shared->Message, message.c_str(), std::size(shared->Message) - 1);
            return 3;
        }
        InterlockedIncrement64(&shared->Done);
    }
}

struct Tally {
    long long Inputs = 0;
    int Crashes = 0, Hangs = 0, Failures = 0;
};

// Called once the worker has been stopped or has ended, while the mapping still holds its input.
// The caller counts the fault before this runs, so a folder that cannot be made loses the files
// but not the count.
void SaveFault(const std::wstring& folder, const char* kind, int number, const SharedState& shared, const std::wstring& why) {
    if (!FileSystem::ForceDirectories(folder)) {
        std::printf("  %s-%d: not saved, the folder %ls cannot be created\n", kind, number, folder.c_str());
        return;
    }
    const std::wstring base = folder + L"\\" + Widen(kind) + L"-" + std::to_wstring(number);
    FileSystem::WriteAllBytes(base + L".bin", std::string_view(shared.Input, static_cast<size_t>(shared.Size)));
    FileSystem::WriteAllBytes(base + L".txt", Text::ToUtf8(why + L"\r\n"));
    std::printf("  %s-%d.bin: %ls\n", kind, number, why.c_str());
    std::fflush(stdout);
}

// Runs one worker after another on this target until its time is up. The inner loop watches a
// worker and leaves on one of three events: the worker ended, an input ran past the limit, or the
// deadline came. The mapping outlives each worker, so the input that stopped it can still be read.
Tally FuzzTarget(const TFuzzTarget& target, int targetIndex, double seconds, const std::wstring& seedsRoot,
                 const std::wstring& outRoot, unsigned long long seed, DWORD timeoutMs, size_t maxSize) {
    Tally tally;
    const std::wstring folder = outRoot + L"\\" + Widen(target.Name);
    // The process id and the target index make the name distinct, so two fuzzers running at once
    // do not share a buffer.
    const std::wstring mappingName = L"Local\\qz-fuzz-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(targetIndex);
    HANDLE map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedState), mappingName.c_str());
    auto* shared = map ? static_cast<SharedState*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedState))) : nullptr;
    if (!shared) {
        std::printf("%s: no shared memory\n", target.Name.c_str());
        return tally;
    }
    const std::wstring self = FileSystem::ModuleFileName();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int restart = 0; std::chrono::steady_clock::now() < deadline; ++restart) {
        // After a fault Started is still one ahead of Done; without this reset the next worker
        // would look busy before its first input. It also drops the old message.
        ZeroMemory(shared, offsetof(SharedState, Input));
        // Each restart shifts the seed, or the new worker would make the same inputs and stop at
        // the same fault again. With seed 1, target index 2 and restart 3 it is 1 + 2000006 +
        // 23757 = 2023764.
        const unsigned long long workerSeed = seed + 1000003ull * static_cast<unsigned>(targetIndex) + 7919ull * static_cast<unsigned>(restart);
        // The order must match what wmain reads as argv[2] to argv[7]: target, seeds folder, seed,
        // maximum size, mapping name, scratch folder.
        std::wstring commandLine = L"\"" + self + L"\" worker " + Widen(target.Name) + L" \"" + seedsRoot + L"\" " +
                                   std::to_wstring(workerSeed) + L" " + std::to_wstring(maxSize) + L" " + mappingName + L" \"" +
                                   folder + L"\\scratch\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(self.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
            std::printf("%s: the worker cannot be started (%lu)\n", target.Name.c_str(), GetLastError());
            break;
        }
        CloseHandle(pi.hThread);
        for (;;) {
            // This wait also sets the pace of the polling, so a hang is noticed about 20 ms late
            // at worst in normal running.
            if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) {
                DWORD code = 0;
                GetExitCodeProcess(pi.hProcess, &code);
                // Started 120 and Done 119 mean that the worker died while reading input 120,
                // which is still in the buffer and is saved. Equal counters, as when setup
                // returned 2, leave no input to blame.
                if (shared->Started > shared->Done) {
                    if (code == 3) {
                        SaveFault(folder, "failure", ++tally.Failures, *shared, std::wstring(shared->Message));
                    } else {
                        SaveFault(folder, "crash", ++tally.Crashes, *shared, Text::Format(L"the worker ended with code 0x%08lX", code));
                    }
                } else {
                    std::printf("%s: the worker ended with code 0x%08lX between inputs\n", target.Name.c_str(), code);
                }
                break;
            }
            const bool running = shared->Started > shared->Done;
            const ULONGLONG took = GetTickCount64() - static_cast<ULONGLONG>(shared->StartTick);
            // StartTick is zero until the first input, which makes took meaningless then; the test
            // of running keeps it from counting.
            if (running && took > timeoutMs) {
                TerminateProcess(pi.hProcess, 0xDEAD0002);
                // TerminateProcess only begins the ending, so this waits for it before the buffer
                // is saved; the worker could otherwise still be changing it.
                WaitForSingleObject(pi.hProcess, 10000);
                SaveFault(folder, "hang", ++tally.Hangs, *shared, Text::Format(L"still reading after %llu ms", took));
                break;
            }
            // A read cut off by the deadline is not a fault: with 3000 ms allowed and 1000 ms
            // used, the input is simply dropped.
            if (std::chrono::steady_clock::now() >= deadline) {
                TerminateProcess(pi.hProcess, 0);
                WaitForSingleObject(pi.hProcess, 10000);
                break;
            }
        }
        // Done leaves out an input that faulted or was cut off, so the total is of finished reads,
        // refusals included.
        tally.Inputs += shared->Done;
        CloseHandle(pi.hProcess);
    }
    UnmapViewOfFile(shared);
    CloseHandle(map);
    return tally;
}

int Run(int argc, wchar_t** argv) {
    if (argc < 6) return 2;
    const std::string which = Text::ToUtf8(argv[2]);
    const double seconds = std::wcstod(argv[3], nullptr);
    const std::wstring seedsRoot = FileSystem::FullPathName(argv[4]);
    const std::wstring outRoot = FileSystem::FullPathName(argv[5]);
    unsigned long long seed = 1;
    DWORD timeoutMs = 3000;
    size_t maxSize = 256 * 1024;
    // Options come in pairs: an unknown name is skipped together with its value, and a last option
    // without a value is not read.
    for (int i = 6; i + 1 < argc; i += 2) {
        const std::wstring option = argv[i];
        if (option == L"--seed") seed = std::wcstoull(argv[i + 1], nullptr, 10);
        else if (option == L"--timeout-ms") timeoutMs = static_cast<DWORD>(std::wcstoul(argv[i + 1], nullptr, 10));
        else if (option == L"--max-size") maxSize = std::min<size_t>(kMaxInputLimit, std::wcstoul(argv[i + 1], nullptr, 10));
    }
    std::printf("seed %llu, %.0f s per target, time limit %lu ms per input, inputs up to %zu bytes\n", seed, seconds,
                timeoutMs, maxSize);
    std::printf("%-12s %10s %8s %6s %9s\n", "target", "inputs", "crashes", "hangs", "failures");
    int faults = 0;
    const auto& targets = FuzzTargets();
    for (size_t i = 0; i < targets.size(); ++i) {
        if (which != "all" && which != targets[i].Name) continue;
        const Tally t = FuzzTarget(targets[i], static_cast<int>(i), seconds, seedsRoot, outRoot, seed, timeoutMs, maxSize);
        std::printf("%-12s %10lld %8d %6d %9d\n", targets[i].Name.c_str(), t.Inputs, t.Crashes, t.Hangs, t.Failures);
        std::fflush(stdout);
        faults += t.Crashes + t.Hangs + t.Failures;
    }
    return faults == 0 ? 0 : 1;
}

// Reads saved inputs in this process, with no worker and no time limit. A hang therefore goes on
// until the user ends it, and a crash ends the replay with its exception code, leaving the later
// files unread.
int Replay(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    const TFuzzTarget* target = FindTarget(Text::ToUtf8(argv[2]));
    if (!target) return 2;
    EndProcessOnCrash();
    const std::wstring scratch = FileSystem::TempDirectory() + L"qz-fuzz-replay";
    if (!FileSystem::ForceDirectories(scratch)) {
        std::fprintf(stderr, "the folder %ls cannot be created\n", scratch.c_str());
        return 2;
    }
    int faults = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string input = FileSystem::ReadAllBytes(argv[i]);
        std::wstring message;
        const ULONGLONG start = GetTickCount64();
        const Outcome outcome = RunOne(*target, input, scratch, message);
        std::printf("%ls: %s in %llu ms %ls\n", argv[i], outcome == Outcome::Read ? "read" : outcome == Outcome::Refused ? "refused" : "FAULT",
                    GetTickCount64() - start, message.substr(0, 300).c_str());
        if (outcome == Outcome::Fault) ++faults;
    }
    return faults == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    // This mode is for the child processes that FuzzTarget starts and is left out of the usage
    // text. The 8 counts the program name; with fewer arguments control falls through to that
    // text.
    if (mode == L"worker" && argc >= 8)
        return Worker(Text::ToUtf8(argv[2]), argv[3], std::wcstoull(argv[4], nullptr, 10), std::wcstoul(argv[5], nullptr, 10), argv[6], argv[7]);
    if (mode == L"run") return Run(argc, argv);
    if (mode == L"replay") return Replay(argc, argv);
    if (mode == L"list") {
        for (const auto& t : FuzzTargets()) std::printf("%s\n", t.Name.c_str());
        return 0;
    }
    std::fprintf(stderr, "usage: fuzz_parsers run <target|all> <seconds> <seeds folder> <output folder> [--seed N] "
                         "[--timeout-ms N] [--max-size N] | replay <target> <file>... | list\n");
    return 2;
}
