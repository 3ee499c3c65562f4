#include "FairRun.h"

#include <windows.h>

#include <algorithm>

#include "platform/Md5.h"
#include "rtl/Exception.h"

namespace Bench {

namespace {

const char kMarker[] = ";C:\\Bench\\Lib";

HANDLE OpenOrThrow(const std::wstring& path, DWORD access, DWORD disposition) {
    HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw Exception(L"cannot open " + path);
    return file;
}

std::string ReadAll(const std::wstring& path) {
    HANDLE file = OpenOrThrow(path, GENERIC_READ, OPEN_EXISTING);
    LARGE_INTEGER size;
    GetFileSizeEx(file, &size);
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

void WriteReplacing(const std::wstring& path, const std::string& bytes) {
    const std::wstring temp = path + L".fair.tmp";
    HANDLE file = OpenOrThrow(temp, GENERIC_WRITE, CREATE_ALWAYS);
    DWORD wrote = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
    if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw Exception(L"cannot replace " + path);
}

void Append(const std::wstring& path, const std::string& text) {
    HANDLE file = OpenOrThrow(path, FILE_APPEND_DATA, OPEN_ALWAYS);
    DWORD wrote = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
    CloseHandle(file);
}

// The digest of a file read in 64 KB pieces, each piece also written to copy when it is open.
Md5::Digest Digest(const std::wstring& path, HANDLE copy) {
    HANDLE file = OpenOrThrow(path, GENERIC_READ, OPEN_EXISTING);
    Md5::TContext context;
    static thread_local std::string buffer(65536, '\0');
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) || got == 0) break;
        context.Add(std::string_view(buffer.data(), got));
        if (copy != INVALID_HANDLE_VALUE) {
            DWORD wrote = 0;
            WriteFile(copy, buffer.data(), got, &wrote, nullptr);
        }
    }
    CloseHandle(file);
    return context.Finish();
}

void ForceFolders(const std::wstring& folder) {
    if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    const size_t slash = folder.find_last_of(L'\\');
    if (slash != std::wstring::npos && slash > 2) ForceFolders(folder.substr(0, slash));
    CreateDirectoryW(folder.c_str(), nullptr);
}

void Compile(const TCallCounter::TLaunch& launch) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0)) throw Exception(L"cannot make a pipe");
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    si.hStdOutput = write;
    si.hStdError = write;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::wstring commandLine = launch.CommandLine;
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        launch.Folder.empty() ? nullptr : launch.Folder.c_str(), &si, &pi);
    CloseHandle(write);
    if (!started) {
        CloseHandle(read);
        throw Exception(L"cannot start " + launch.CommandLine);
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
    CloseHandle(read);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    if (code != 0) throw Exception(L"the compiler failed: " + launch.CommandLine);
}

HKEY CreateKey(const std::wstring& path) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE | KEY_WOW64_32KEY, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        throw Exception(L"cannot create HKCU\\" + path);
    return key;
}

}  // namespace

TFairRunPlan PlanFromCounts(const TCallCounter& counted, int logLines) {
    TFairRunPlan plan;
    // A rewrite opens a temporary file beside it for writing; the snapshot reads the file once before the run
    // and once after, which the floor does as its own snapshot.
    plan.EnvOptionsWrites = counted.Count(L"CreateFileW EnvOptions.proj write");
    plan.EnvOptionsReads = std::max(0L, counted.Count(L"CreateFileW EnvOptions.proj read") - 2);
    plan.EnvOptionsStamps = counted.Count(L"CreateFileW EnvOptions.proj stamp");
    plan.RegistryWrites = counted.Count(L"RegSetValueExW");
    plan.RegistryDeletes = counted.Count(L"RegDeleteValueW") + counted.Count(L"RegDeleteTreeW") + counted.Count(L"RegDeleteKeyExW");
    plan.LogOpens = std::max(1L, counted.Count(L"CreateFileW log write"));
    plan.LogLines = logLines;
    plan.Launches = counted.Launches();
    return plan;
}

void FairRun(const TFairRunPlan& plan) {
    const std::wstring log = plan.WorkFolder + L"\\run.log";
    const std::wstring copies = plan.WorkFolder + L"\\run.undo\\1";
    const std::wstring snapshot = plan.WorkFolder + L"\\run.undo.json";
    ForceFolders(copies);

    // The snapshot before: every file the run can change digested and copied, and the snapshot file written.
    std::vector<Md5::Digest> before;
    std::string json = "{\"places\":[";
    for (size_t i = 0; i < plan.SnapshotFiles.size(); ++i) {
        const std::wstring& path = plan.SnapshotFiles[i];
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            before.push_back({});
            continue;
        }
        HANDLE copy = OpenOrThrow(copies + L"\\" + std::to_wstring(i + 1), GENERIC_WRITE, CREATE_ALWAYS);
        before.push_back(Digest(path, copy));
        CloseHandle(copy);
        json += "{\"file\":" + std::to_string(i) + "},";
    }
    WriteReplacing(snapshot, json + "]}");

    // The package project file, the registry, EnvOptions.proj, the library folder and the compiles.
    {
        HANDLE file = OpenOrThrow(plan.WorkFolder + L"\\Package.dpk", GENERIC_WRITE, CREATE_ALWAYS);
        DWORD wrote = 0;
        WriteFile(file, plan.PackageText.data(), static_cast<DWORD>(plan.PackageText.size()), &wrote, nullptr);
        CloseHandle(file);
    }
    HKEY library = CreateKey(plan.UserKey + L"\\Library\\Win32");
    std::wstring list = L"$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports;$(BDS)\\Imports;$(BDSCOMMONDIR)\\Dcp";
    for (int i = 0; i < plan.RegistryWrites; ++i) {
        list += L";C:\\Produto\\Lib\\Delphi\\LibD26";
        RegSetValueExW(library, L"Search Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(list.c_str()),
                       static_cast<DWORD>((list.size() + 1) * sizeof(wchar_t)));
    }
    for (int i = 0; i < plan.RegistryDeletes; ++i) RegDeleteValueW(library, L"Search Path");
    RegCloseKey(library);
    for (int i = 0; i < plan.EnvOptionsStamps; ++i) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        (void)GetFileAttributesExW(plan.EnvOptionsPath.c_str(), GetFileExInfoStandard, &data);
    }
    for (int i = 0; i < plan.EnvOptionsReads; ++i) (void)ReadAll(plan.EnvOptionsPath);
    for (int i = 0; i < plan.EnvOptionsWrites; ++i) {
        std::string bytes = ReadAll(plan.EnvOptionsPath);
        const size_t end = bytes.find("</DelphiBrowsingPath>");
        if (end == std::string::npos) throw Exception(L"no browsing path in " + plan.EnvOptionsPath);
        const size_t marker = sizeof kMarker - 1;
        if (end >= marker && bytes.compare(end - marker, marker, kMarker) == 0)
            bytes.erase(end - marker, marker);
        else
            bytes.insert(end, kMarker);
        WriteReplacing(plan.EnvOptionsPath, bytes);
    }
    ForceFolders(plan.LibraryFolder);
    for (const auto& launch : plan.Launches) Compile(launch);

    // The log, one append at a time.
    const int perOpen = plan.LogOpens > 0 ? std::max(1, plan.LogLines / plan.LogOpens) : 0;
    const std::string line = "Removendo diretorios e pacotes antigos instalados...\r\n";
    std::string lines;
    for (int i = 0; i < perOpen; ++i) lines += line;
    for (int i = 0; i < plan.LogOpens; ++i) Append(log, lines);

    // The snapshot after: every file digested again; the copies of unchanged ones deleted.
    json = "{\"status\":\"complete\",\"places\":[";
    for (size_t i = 0; i < plan.SnapshotFiles.size(); ++i) {
        const std::wstring& path = plan.SnapshotFiles[i];
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        if (Digest(path, INVALID_HANDLE_VALUE) == before[i]) DeleteFileW((copies + L"\\" + std::to_wstring(i + 1)).c_str());
        else json += "{\"file\":" + std::to_string(i) + "},";
    }
    WriteReplacing(snapshot, json + "]}");
}

void CleanFairRun(const TFairRunPlan& plan) {
    RegDeleteTreeW(HKEY_CURRENT_USER, plan.UserKey.c_str());
    const std::wstring copies = plan.WorkFolder + L"\\run.undo\\1";
    for (size_t i = 0; i < plan.SnapshotFiles.size(); ++i) DeleteFileW((copies + L"\\" + std::to_wstring(i + 1)).c_str());
    RemoveDirectoryW(copies.c_str());
    RemoveDirectoryW((plan.WorkFolder + L"\\run.undo").c_str());
    for (const wchar_t* name : {L"\\run.log", L"\\run.undo.json", L"\\Package.dpk"}) DeleteFileW((plan.WorkFolder + name).c_str());
}

}  // namespace Bench
