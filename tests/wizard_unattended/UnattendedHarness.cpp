#include "UnattendedHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/QZUtils.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/UniqueHandle.h"
#include "rtl/Text.h"

using namespace TestSupport;

namespace UnattendedTests {

const char* const CloudIni = "[TIPO]\r\nPACOTE=Cloud\r\n";

ShippedProduct::ShippedProduct(const char* configIni, std::wstring folder) : FFolder(std::move(folder)) {
    if (FFolder.empty()) {
        FTemp = std::make_unique<TempFolder>(L"produto qz");
        FFolder = FTemp->Path();
    }
    const std::wstring sample = FixtureDataFile(L"product");
    if (!TUtils::CopyDir(sample + L"\\Sources", Root() + L"Sources") || !TUtils::CopyDir(sample + L"\\tarvex", Root() + L"tarvex"))
        throw Exception(L"cannot copy the sample product folder from " + sample);
    TestSupport::CreateFolders(Root() + L"Packages");
    if (!CopyFileW((ExecutableFolder() + L"\\QZInstaller.exe").c_str(), Installer().c_str(), FALSE))
        throw Exception(L"cannot copy QZInstaller.exe into " + FFolder);
    // A null configIni leaves the folder without the file, for tests that take the settings from
    // elsewhere or need none.
    if (configIni) FileSystem::WriteAllBytes(Root() + L"config.ini", configIni);
}

ShippedProduct::~ShippedProduct() {
    // A temporary folder belongs to FTemp, so only a folder named by the caller is deleted here.
    // That lets a later product be built afresh at the same path.
    if (!FTemp) DeleteTree(FFolder);
}

std::vector<std::wstring> ShippedProduct::LogFiles() const {
    std::vector<FileSystem::DirEntry> entries = FileSystem::ListEntries(Root() + L"Log\\*.log");
    // The name settles equal write times, so the order does not depend on how the folder is
    // listed.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const LONG order = CompareFileTime(&a.LastWriteTime, &b.LastWriteTime);
        return order < 0 || (order == 0 && a.Name < b.Name);
    });
    std::vector<std::wstring> files;
    for (const auto& e : entries) files.push_back(Root() + L"Log\\" + e.Name);
    return files;
}

TProgramRun RunProgram(const std::wstring& exe, const std::wstring& arguments) {
    TempFolder folder(L"qz run");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    auto create = [&](const std::wstring& path) {
        return unique_hfile(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    unique_hfile out = create(folder / L"out.txt"), err = create(folder / L"err.txt");
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!out || !err || !CreatePipe(&readEnd, &writeEnd, &inherit, 0)) throw Exception(L"cannot make the child's handles");
    // keepOpen holds the write end until the function returns. If it were closed earlier, a child
    // reading its input would see the end of the input instead of waiting.
    unique_handle input(readEnd), keepOpen(writeEnd);
    // CreatePipe made both ends inheritable; the child is to get only the read end.
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = input.get();
    si.hStdOutput = out.get();
    si.hStdError = err.get();
    PROCESS_INFORMATION pi{};
    // The quotes keep a path with spaces, such as one under "qz run", together as the first
    // argument. CreateProcessW may write into this buffer, so it must be a modifiable string.
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        throw Exception(L"cannot start " + exe + L": error " + std::to_wstring(GetLastError()));
    unique_handle process(pi.hProcess), thread(pi.hThread);
    TProgramRun run;
    // TerminateProcess returns before the process has ended, hence the second wait. ADD_FAILURE
    // does not leave the function, so the caller still gets the output written so far, normally
    // with exit code 99.
    if (WaitForSingleObject(process.get(), 120000) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 99);
        WaitForSingleObject(process.get(), 10000);
        ADD_FAILURE() << "the program did not end within two minutes: " << Text::ToUtf8(commandLine);
    }
    GetExitCodeProcess(process.get(), &run.ExitCode);
    // Closed before reading, because a reader that does not share write access could not open the
    // files while these handles exist.
    out.reset();
    err.reset();
    run.Output = Text::FromUtf8(ReadFileBytes(folder / L"out.txt"));
    run.Errors = Text::FromUtf8(ReadFileBytes(folder / L"err.txt"));
    return run;
}

namespace {

// Depth first, a key's values before its subkeys. A key without values adds no line, and a subkey
// that cannot be opened is skipped.
void AddKey(const RegKey& key, const std::wstring& prefix, std::vector<std::wstring>& lines) {
    for (const RegValue& v : key.Values()) lines.push_back(prefix + v.Name + L"=" + v.AsText());
    for (const std::wstring& name : key.SubKeyNames())
        if (auto child = key.TryOpenChild(name)) AddKey(*child, prefix + name + L"\\", lines);
}

// An excepted name drops a whole subtree when it is a folder. Empty folders add no line, so trees
// that differ only in them compare equal.
void AddFiles(const std::wstring& folder, const std::wstring& relative, const std::vector<std::wstring>& except,
              std::vector<std::wstring>& lines) {
    for (const auto& e : FileSystem::ListEntries(folder + L"\\*")) {
        if (e.Name == L"." || e.Name == L"..") continue;
        if (std::any_of(except.begin(), except.end(), [&](const std::wstring& x) { return Text::SameText(x, e.Name); }))
            continue;
        const std::wstring path = folder + L"\\" + e.Name;
        if (e.Attributes & FILE_ATTRIBUTE_DIRECTORY)
            AddFiles(path, relative + e.Name + L"\\", except, lines);
        else
            lines.push_back(relative + e.Name + L": " + Text::FromAnsi(ReadFileBytes(path)));
    }
}

}  // namespace

std::vector<std::wstring> UserRegistryTree(const std::wstring& path) {
    std::vector<std::wstring> lines;
    if (auto key = RegKey::TryOpen(HKEY_CURRENT_USER, path)) AddKey(*key, L"", lines);
    return lines;
}

std::vector<std::wstring> FileTree(const std::wstring& folder, const std::vector<std::wstring>& except) {
    std::vector<std::wstring> lines;
    // AddFiles puts its own backslash after the folder, and callers pass Root(), which already
    // ends with one.
    AddFiles(Text::ExcludeTrailingPathDelimiter(folder), L"", except, lines);
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::wstring> LogContents(const ShippedProduct& product) {
    std::vector<std::wstring> contents;
    for (const auto& file : product.LogFiles()) contents.push_back(Text::FromAnsi(ReadFileBytes(file)));
    return contents;
}

bool Has(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

std::string Show(const TProgramRun& run) {
    return "exit code " + std::to_string(run.ExitCode) + "\n--- output:\n" + Text::ToUtf8(run.Output) + "--- errors:\n" +
           Text::ToUtf8(run.Errors);
}

std::wstring StampOf(const std::wstring& log) { return Text::ChangeFileExt(Text::ExtractFileName(log), L""); }

TestSupport::TMachineState CaptureRunState(const std::vector<const SimulatedIde*>& ides, const ShippedProduct& product) {
    return TestSupport::CaptureMachineState(ides, product.Root(), {L"Log", L"QZInstaller.exe", L"config.ini"});
}

}  // namespace UnattendedTests
