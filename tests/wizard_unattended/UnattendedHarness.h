// What the unattended installation tests share: the product folder as the maker ships it (with a copy of
// the installer and its config.ini), the installer started as a child process with its output in files,
// and snapshots of what a run leaves behind (per-user registry keys, files, logs) to compare two runs.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "MachineDump.h"
#include "TestSupport.h"

namespace UnattendedTests {

extern const char* const CloudIni;

// Sources with the sample units, tarvex, an empty Packages folder, a copy of QZInstaller.exe and config.ini
// (when given), in the folder given or in a fresh temporary one; removed on destruction.
class ShippedProduct {
public:
    explicit ShippedProduct(const char* configIni, std::wstring folder = {});
    ~ShippedProduct();
    ShippedProduct(const ShippedProduct&) = delete;
    ShippedProduct& operator=(const ShippedProduct&) = delete;
    // With a trailing backslash.
    std::wstring Root() const { return FFolder + L"\\"; }
    std::wstring Installer() const { return Root() + L"QZInstaller.exe"; }
    // The log files under Log, oldest first.
    std::vector<std::wstring> LogFiles() const;

private:
    std::wstring FFolder;
    std::unique_ptr<TestSupport::TempFolder> FTemp;
};

struct TProgramRun {
    DWORD ExitCode = 0;
    std::wstring Output;  // standard output, read as UTF-8
    std::wstring Errors;  // standard error, read as UTF-8
};

// Runs the program with the arguments and waits for it (at most two minutes; then it is ended and the test
// fails). Its standard output and error are files; its standard input is a pipe that never gets a byte, so
// a program that waited for input would never end.
TProgramRun RunProgram(const std::wstring& exe, const std::wstring& arguments);

// "subkey\name=data" for every value under HKCU\path and its subkeys, in the order the registry lists them.
std::vector<std::wstring> UserRegistryTree(const std::wstring& path);
// "relative path: content" for every file under the folder, the names given excepted (at any depth).
std::vector<std::wstring> FileTree(const std::wstring& folder, const std::vector<std::wstring>& except);
// The contents of the log files, oldest first.
std::vector<std::wstring> LogContents(const ShippedProduct& product);

// Whether the text holds the part.
bool Has(const std::wstring& text, const std::wstring& part);
// A run's exit code, output and errors, for a failure message.
std::string Show(const TProgramRun& run);
// A log's name as /UNDO= takes it: its time stamp, without ".log".
std::wstring StampOf(const std::wstring& log);

// What a run or an undo may change: the IDEs' keys and EnvOptions.proj, and the product folder but for its logs,
// the installer and config.ini.
TestSupport::TMachineState CaptureRunState(const std::vector<const SimulatedIde*>& ides, const ShippedProduct& product);

}  // namespace UnattendedTests
