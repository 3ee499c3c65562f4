#include "CallCounter.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "rtl/Text.h"

namespace Bench {

namespace {

std::mutex gLock;
std::map<std::wstring, long>* gCounts = nullptr;
std::vector<TCallCounter::TLaunch>* gLaunches = nullptr;

void NoteLaunch(LPCWSTR commandLine) {
    wchar_t folder[MAX_PATH * 2] = {};
    GetCurrentDirectoryW(MAX_PATH * 2, folder);
    std::lock_guard<std::mutex> lock(gLock);
    if (gLaunches) gLaunches->push_back({commandLine ? commandLine : L"", folder});
}

void Note(const std::wstring& name) {
    std::lock_guard<std::mutex> lock(gLock);
    if (gCounts) ++(*gCounts)[name];
}

// What a file is, for the counts of the calls that open, rename or delete files.
std::wstring FileKind(LPCWSTR path) {
    if (!path) return L"?";
    const std::wstring p = Text::LowerCaseAscii(std::wstring(path));
    if (p.find(L"envoptions.proj") != std::wstring::npos) return L"EnvOptions.proj";
    if (p.find(L".undo\\") != std::wstring::npos) return L"undo copy";
    if (p.find(L".undo.json") != std::wstring::npos) return L"undo file";
    if (p.ends_with(L".log")) return L"log";
    if (p.find(L".dpk") != std::wstring::npos) return L".dpk";
    if (p.find(L"\\lib\\delphi\\") != std::wstring::npos) return L"library folder";
    if (p.find(L"\\sources\\") != std::wstring::npos) return L"Sources";
    return L"other";
}

bool Writes(DWORD access) { return access & (GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_ALL); }
bool ReadsData(DWORD access) { return access & (GENERIC_READ | FILE_READ_DATA | GENERIC_ALL); }

// "write", "read", or "stamp" for an open that only reads the file's attributes (size and times).
const wchar_t* OpenKind(DWORD access) { return Writes(access) ? L" write" : ReadsData(access) ? L" read" : L" stamp"; }

#define QZ_COUNTED(ret, name, params, args, extra)                   \
    ret(WINAPI* Original_##name) params = nullptr;                   \
    ret WINAPI Counted_##name params {                               \
        Note(L## #name);                                             \
        extra;                                                       \
        return Original_##name args;                                 \
    }

QZ_COUNTED(HANDLE, CreateFileW, (LPCWSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g),
           (a, b, c, d, e, f, g), Note(L"CreateFileW " + FileKind(a) + OpenKind(b)))
QZ_COUNTED(BOOL, ReadFile, (HANDLE a, LPVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e), (a, b, c, d, e), )
QZ_COUNTED(BOOL, WriteFile, (HANDLE a, LPCVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e), (a, b, c, d, e), )
QZ_COUNTED(BOOL, FlushFileBuffers, (HANDLE a), (a), )
QZ_COUNTED(BOOL, MoveFileExW, (LPCWSTR a, LPCWSTR b, DWORD c), (a, b, c), Note(L"MoveFileExW " + FileKind(b ? b : a)))
QZ_COUNTED(BOOL, ReplaceFileW, (LPCWSTR a, LPCWSTR b, LPCWSTR c, DWORD d, LPVOID e, LPVOID f), (a, b, c, d, e, f), )
QZ_COUNTED(BOOL, SetFileInformationByHandle, (HANDLE a, FILE_INFO_BY_HANDLE_CLASS b, LPVOID c, DWORD d), (a, b, c, d), )
QZ_COUNTED(BOOL, DeleteFileW, (LPCWSTR a), (a), Note(L"DeleteFileW " + FileKind(a)))
QZ_COUNTED(BOOL, CopyFileW, (LPCWSTR a, LPCWSTR b, BOOL c), (a, b, c), )
QZ_COUNTED(BOOL, CreateDirectoryW, (LPCWSTR a, LPSECURITY_ATTRIBUTES b), (a, b), )
QZ_COUNTED(BOOL, RemoveDirectoryW, (LPCWSTR a), (a), )
QZ_COUNTED(HANDLE, FindFirstFileW, (LPCWSTR a, LPWIN32_FIND_DATAW b), (a, b), )
QZ_COUNTED(HANDLE, FindFirstFileExW, (LPCWSTR a, FINDEX_INFO_LEVELS b, LPVOID c, FINDEX_SEARCH_OPS d, LPVOID e, DWORD f),
           (a, b, c, d, e, f), )
QZ_COUNTED(BOOL, FindNextFileW, (HANDLE a, LPWIN32_FIND_DATAW b), (a, b), )
QZ_COUNTED(DWORD, GetFileAttributesW, (LPCWSTR a), (a), )
QZ_COUNTED(BOOL, GetFileAttributesExW, (LPCWSTR a, GET_FILEEX_INFO_LEVELS b, LPVOID c), (a, b, c), )
QZ_COUNTED(BOOL, CreateProcessW,
           (LPCWSTR a, LPWSTR b, LPSECURITY_ATTRIBUTES c, LPSECURITY_ATTRIBUTES d, BOOL e, DWORD f, LPVOID g, LPCWSTR h,
            LPSTARTUPINFOW i, LPPROCESS_INFORMATION j),
           (a, b, c, d, e, f, g, h, i, j), NoteLaunch(b))
QZ_COUNTED(BOOL, CreatePipe, (PHANDLE a, PHANDLE b, LPSECURITY_ATTRIBUTES c, DWORD d), (a, b, c, d), )
QZ_COUNTED(DWORD, WaitForSingleObject, (HANDLE a, DWORD b), (a, b), )
QZ_COUNTED(LSTATUS, RegOpenKeyExW, (HKEY a, LPCWSTR b, DWORD c, REGSAM d, PHKEY e), (a, b, c, d, e), )
QZ_COUNTED(LSTATUS, RegCreateKeyExW,
           (HKEY a, LPCWSTR b, DWORD c, LPWSTR d, DWORD e, REGSAM f, const LPSECURITY_ATTRIBUTES g, PHKEY h, LPDWORD i),
           (a, b, c, d, e, f, g, h, i), )
QZ_COUNTED(LSTATUS, RegCloseKey, (HKEY a), (a), )
QZ_COUNTED(LSTATUS, RegQueryValueExW, (HKEY a, LPCWSTR b, LPDWORD c, LPDWORD d, LPBYTE e, LPDWORD f), (a, b, c, d, e, f), )
QZ_COUNTED(LSTATUS, RegGetValueW, (HKEY a, LPCWSTR b, LPCWSTR c, DWORD d, LPDWORD e, PVOID f, LPDWORD g),
           (a, b, c, d, e, f, g), )
QZ_COUNTED(LSTATUS, RegSetValueExW, (HKEY a, LPCWSTR b, DWORD c, DWORD d, const BYTE* e, DWORD f), (a, b, c, d, e, f), )
QZ_COUNTED(LSTATUS, RegEnumValueW, (HKEY a, DWORD b, LPWSTR c, LPDWORD d, LPDWORD e, LPDWORD f, LPBYTE g, LPDWORD h),
           (a, b, c, d, e, f, g, h), )
QZ_COUNTED(LSTATUS, RegEnumKeyExW, (HKEY a, DWORD b, LPWSTR c, LPDWORD d, LPDWORD e, LPWSTR f, LPDWORD g, PFILETIME h),
           (a, b, c, d, e, f, g, h), )
QZ_COUNTED(LSTATUS, RegQueryInfoKeyW,
           (HKEY a, LPWSTR b, LPDWORD c, LPDWORD d, LPDWORD e, LPDWORD f, LPDWORD g, LPDWORD h, LPDWORD i, LPDWORD j,
            LPDWORD k, PFILETIME l),
           (a, b, c, d, e, f, g, h, i, j, k, l), )
QZ_COUNTED(LSTATUS, RegDeleteValueW, (HKEY a, LPCWSTR b), (a, b), )
QZ_COUNTED(LSTATUS, RegDeleteTreeW, (HKEY a, LPCWSTR b), (a, b), )
QZ_COUNTED(LSTATUS, RegDeleteKeyExW, (HKEY a, LPCWSTR b, REGSAM c, DWORD d), (a, b, c, d), )
QZ_COUNTED(HRESULT, SHGetFolderPathW, (HWND a, int b, HANDLE c, DWORD d, LPWSTR e), (a, b, c, d, e), )
QZ_COUNTED(DWORD, ExpandEnvironmentStringsW, (LPCWSTR a, LPWSTR b, DWORD c), (a, b, c), )
QZ_COUNTED(LPWCH, GetEnvironmentStringsW, (), (), )
QZ_COUNTED(LRESULT, SendMessageW, (HWND a, UINT b, WPARAM c, LPARAM d), (a, b, c, d), )
QZ_COUNTED(BOOL, PostMessageW, (HWND a, UINT b, WPARAM c, LPARAM d), (a, b, c, d), )
QZ_COUNTED(BOOL, PeekMessageW, (LPMSG a, HWND b, UINT c, UINT d, UINT e), (a, b, c, d, e), )
QZ_COUNTED(LRESULT, DispatchMessageW, (const MSG* a), (a), )
QZ_COUNTED(BOOL, UpdateWindow, (HWND a), (a), )
QZ_COUNTED(BOOL, InvalidateRect, (HWND a, const RECT* b, BOOL c), (a, b, c), )
QZ_COUNTED(DWORD, MsgWaitForMultipleObjects, (DWORD a, const HANDLE* b, BOOL c, DWORD d, DWORD e), (a, b, c, d, e), )
QZ_COUNTED(DWORD, MsgWaitForMultipleObjectsEx, (DWORD a, const HANDLE* b, DWORD c, DWORD d, DWORD e), (a, b, c, d, e), )

struct THook {
    const char* Name;
    void** Original;
    void* Counted;
};

#define QZ_HOOK(name) THook{#name, reinterpret_cast<void**>(&Original_##name), reinterpret_cast<void*>(&Counted_##name)}

std::vector<THook>& Hooks() {
    static std::vector<THook> hooks{
        QZ_HOOK(CreateFileW),      QZ_HOOK(ReadFile),          QZ_HOOK(WriteFile),
        QZ_HOOK(FlushFileBuffers), QZ_HOOK(MoveFileExW),       QZ_HOOK(ReplaceFileW),
        QZ_HOOK(SetFileInformationByHandle), QZ_HOOK(DeleteFileW), QZ_HOOK(CopyFileW),
        QZ_HOOK(CreateDirectoryW), QZ_HOOK(RemoveDirectoryW),  QZ_HOOK(FindFirstFileW),
        QZ_HOOK(FindFirstFileExW), QZ_HOOK(FindNextFileW),     QZ_HOOK(GetFileAttributesW),
        QZ_HOOK(GetFileAttributesExW), QZ_HOOK(CreateProcessW), QZ_HOOK(CreatePipe),
        QZ_HOOK(WaitForSingleObject), QZ_HOOK(RegOpenKeyExW),  QZ_HOOK(RegCreateKeyExW),
        QZ_HOOK(RegCloseKey),      QZ_HOOK(RegQueryValueExW),  QZ_HOOK(RegGetValueW),
        QZ_HOOK(RegSetValueExW),   QZ_HOOK(RegEnumValueW),     QZ_HOOK(RegEnumKeyExW),
        QZ_HOOK(RegQueryInfoKeyW), QZ_HOOK(RegDeleteValueW),   QZ_HOOK(RegDeleteTreeW),
        QZ_HOOK(RegDeleteKeyExW),  QZ_HOOK(SendMessageW),      QZ_HOOK(PostMessageW),
        QZ_HOOK(PeekMessageW),     QZ_HOOK(DispatchMessageW),  QZ_HOOK(UpdateWindow),
        QZ_HOOK(InvalidateRect),   QZ_HOOK(SHGetFolderPathW),  QZ_HOOK(ExpandEnvironmentStringsW),
        QZ_HOOK(GetEnvironmentStringsW),   QZ_HOOK(MsgWaitForMultipleObjects), QZ_HOOK(MsgWaitForMultipleObjectsEx),
    };
    return hooks;
}

// The import-table slot of the executable through which it calls the function of that name, or null.
void** ImportSlot(const char* function) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!directory.VirtualAddress) return nullptr;
    for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); import->Name; ++import) {
        if (!import->OriginalFirstThunk) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

void Put(void** slot, void* value) {
    DWORD old = 0;
    VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old);
    *slot = value;
    VirtualProtect(slot, sizeof(void*), old, &old);
}

}  // namespace

TCallCounter::TCallCounter() {
    {
        std::lock_guard<std::mutex> lock(gLock);
        gCounts = new std::map<std::wstring, long>();
        gLaunches = new std::vector<TLaunch>();
    }
    for (THook& hook : Hooks()) {
        void** slot = ImportSlot(hook.Name);
        if (!slot) continue;
        *hook.Original = *slot;
        Put(slot, hook.Counted);
    }
}

TCallCounter::~TCallCounter() {
    for (THook& hook : Hooks()) {
        void** slot = ImportSlot(hook.Name);
        if (slot && *hook.Original) Put(slot, *hook.Original);
    }
    std::lock_guard<std::mutex> lock(gLock);
    delete gCounts;
    gCounts = nullptr;
    delete gLaunches;
    gLaunches = nullptr;
}

std::map<std::wstring, long> TCallCounter::Counts() const {
    std::lock_guard<std::mutex> lock(gLock);
    return *gCounts;
}

long TCallCounter::Count(const std::wstring& name) const {
    std::lock_guard<std::mutex> lock(gLock);
    const auto found = gCounts->find(name);
    return found == gCounts->end() ? 0 : found->second;
}

std::vector<TCallCounter::TLaunch> TCallCounter::Launches() const {
    std::lock_guard<std::mutex> lock(gLock);
    return *gLaunches;
}

void TCallCounter::Clear() {
    std::lock_guard<std::mutex> lock(gLock);
    gCounts->clear();
    gLaunches->clear();
}

std::wstring TCallCounter::Summary(long minimum) const {
    std::vector<std::pair<std::wstring, long>> calls;
    for (const auto& [name, count] : Counts())
        if (count >= minimum) calls.emplace_back(name, count);
    std::stable_sort(calls.begin(), calls.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::wstring text;
    for (const auto& [name, count] : calls) text += (text.empty() ? L"" : L", ") + name + L" " + std::to_wstring(count);
    return text;
}

}  // namespace Bench
