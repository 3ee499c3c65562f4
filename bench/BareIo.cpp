/*
 * Does the bare file and registry work that the benchmarked program is compared with, straight
 * through Win32. ReadChangeAndReplace loads a file, toggles one path entry and renames a finished
 * copy over the original. For a simulated run, PrepareRunWrites must come before each RunWrites,
 * which deletes the package value and cache key planted there, and CleanRunWrites follows the last
 * one. Nothing is kept in memory between calls; the state lies on disk and in the registry.
 */
#include "BareIo.h"

#include <windows.h>

#include "rtl/Exception.h"

namespace Bench::BareIo {

namespace {
const char kMarker[] = ";C:\\Bench\\Lib";

std::string ReadAll(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw Exception(L"cannot read " + path);
    LARGE_INTEGER size;
    GetFileSizeEx(file, &size);
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

void ReplaceWith(const std::wstring& path, const std::string& bytes) {
    // The temporary name lies in the target's folder, hence on the same volume, so the move below
    // is a rename and not a copy.
    const std::wstring temp = path + L".bench.tmp";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw Exception(L"cannot write " + temp);
    DWORD wrote = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    FlushFileBuffers(file);
    // The handle was opened without sharing, so it must be closed before the move.
    CloseHandle(file);
    if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw Exception(L"cannot replace " + path);
}

void AppendLine(const std::wstring& path, const std::string& line) {
    // FILE_APPEND_DATA without general write access puts the data at the end with no seek.
    // OPEN_ALWAYS creates the log for the first line after PrepareRunWrites has deleted it.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw Exception(L"cannot open " + path);
    DWORD wrote = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr);
    CloseHandle(file);
}

// Opens the key if it exists already. The caller owns the handle and must close it with
// RegCloseKey.
HKEY CreateKey(const std::wstring& path) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE | KEY_WOW64_32KEY, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        throw Exception(L"cannot create HKCU\\" + path);
    return key;
}

void SetText(HKEY key, const wchar_t* name, const std::wstring& value) {
    // The size is in bytes and includes the ending null: L"1" takes (1 + 1) * 2 = 4 bytes.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}
}  // namespace

void ReadChangeAndReplace(const std::wstring& path) {
    std::string bytes = ReadAll(path);
    const size_t end = bytes.find("</DelphiBrowsingPath>");
    if (end == std::string::npos) throw Exception(L"no browsing path in " + path);
    const size_t marker = sizeof kMarker - 1;
    // The entry is 13 bytes long without its null. It is erased if it stands right before the
    // closing tag and inserted there if not, so two calls restore the file and repeated rounds do
    // not make it grow.
    if (end >= marker && bytes.compare(end - marker, marker, kMarker) == 0)
        bytes.erase(end - marker, marker);
    else
        bytes.insert(end, kMarker);
    ReplaceWith(path, bytes);
}

void PrepareRunWrites(const TRunWrites& writes) {
    HKEY packages = CreateKey(writes.UserKey + L"\\Known Packages");
    SetText(packages, L"C:\\Componentes\\TCloudTarvex\\Lib\\TCloudTarvex25.bpl", L"QZ Cloud (old)");
    RegCloseKey(packages);
    HKEY cache = CreateKey(writes.UserKey + L"\\Package Cache\\TCloudTarvex.bpl");
    SetText(cache, L"Stamp", L"1");
    RegCloseKey(cache);
    DeleteFileW(writes.LogPath.c_str());
}

void RunWrites(const TRunWrites& writes) {
    HKEY library = CreateKey(writes.UserKey + L"\\Library\\Win32");
    std::wstring list = L"$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports;$(BDS)\\Imports;$(BDSCOMMONDIR)\\Dcp";
    for (int i = 0; i < writes.PathListWrites; ++i) {
        // With PathListWrites = 6 the list grows from 4 entries to 10, and the six toggles of the
        // options file cancel out, so the next round starts from the same contents.
        list += L";C:\\Produto\\Lib\\Delphi\\LibD26";
        SetText(library, L"Search Path", list);
        ReadChangeAndReplace(writes.EnvOptionsPath);
    }
    RegCloseKey(library);
    HKEY packages = CreateKey(writes.UserKey + L"\\Known Packages");
    RegDeleteValueW(packages, L"C:\\Componentes\\TCloudTarvex\\Lib\\TCloudTarvex25.bpl");
    SetText(packages, L"C:\\Produto\\Lib\\Delphi\\LibD26\\TCloudTarvex.bpl", L"QZ Cloud");
    RegCloseKey(packages);
    HKEY user = CreateKey(writes.UserKey);
    RegDeleteTreeW(user, L"Package Cache\\TCloudTarvex.bpl");
    RegCloseKey(user);
    const std::string line = "Removendo diretorios e pacotes antigos instalados...\r\n";
    for (int i = 0; i < writes.LogLines; ++i) AppendLine(writes.LogPath, line);
}

void CleanRunWrites(const TRunWrites& writes) {
    RegDeleteTreeW(HKEY_CURRENT_USER, writes.UserKey.c_str());
    DeleteFileW(writes.LogPath.c_str());
}

}  // namespace Bench::BareIo
