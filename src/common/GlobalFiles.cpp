#include "common/GlobalFiles.h"

#include <shellapi.h>

#include "platform/FileSystem.h"
#include "platform/FolderTree.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace {

// Only a backslash counts as the trailing separator; a trailing slash gets one more.
std::wstring WithBackslash(const std::wstring& folder) {
    if (!folder.empty() && folder.back() == L'\\') return folder;
    return folder + L'\\';
}

bool IsDotEntry(const std::wstring& name) { return name == L"." || name == L".."; }

// The folder test of both listings: the directory attribute alone, compared for equality.
bool IsPlainFolder(DWORD attributes) { return attributes == FILE_ATTRIBUTE_DIRECTORY; }

void ListFiles(const std::wstring& folder, bool recursive, TStringList& list) {
    // The entries are read in full first, so the search is closed before the caller's list can throw.
    for (const auto& entry : FileSystem::ListEntries(folder + L"*.*")) {
        if (!IsPlainFolder(entry.Attributes)) {
            list.Add(folder + entry.Name);
        } else if (!IsDotEntry(entry.Name) && recursive) {
            ListFiles(folder + entry.Name + L'\\', true, list);
        }
    }
}

void ListFolders(const std::wstring& folder, bool recursive, TStringList& list) {
    for (const auto& entry : FileSystem::ListEntries(folder + L"*.*")) {
        if (!IsPlainFolder(entry.Attributes) || IsDotEntry(entry.Name)) continue;
        list.Add(folder + entry.Name);
        if (recursive) ListFolders(folder + entry.Name + L'\\', true, list);
    }
}

// A UTC file time in local time by the time-zone rules in force on that date (daylight saving included).
bool LocalTimeOf(const FILETIME& utc, TDateTime& result) {
    SYSTEMTIME utcTime, localTime;
    if (!FileTimeToSystemTime(&utc, &utcTime)) return false;
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &localTime)) return false;
    result = DateTime::FromSystemTime(localTime);
    return true;
}

}  // namespace

void TGlobalFiles::GetListArquivos(const std::wstring& Diretorio, bool SubDiretorio, TStringList& Lista) {
    ListFiles(WithBackslash(Diretorio), SubDiretorio, Lista);
}

void TGlobalFiles::GetListDiretorios(const std::wstring& Diretorio, bool SubDiretorio, TStringList& Lista) {
    ListFolders(WithBackslash(Diretorio), SubDiretorio, Lista);
}

TDateTime TGlobalFiles::GetDataDir(const std::wstring& Diretorio) {
    TDateTime result = DateTime::Now();
    try {
        for (const auto& entry : FileSystem::ListEntries(Diretorio)) {
            if (entry.Attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
            TDateTime written;
            if (LocalTimeOf(entry.LastWriteTime, written)) result = written;
            break;
        }
    } catch (...) {
        // Whatever goes wrong, the answer is the current time.
    }
    return result;
}

void TGlobalFiles::DeletaDir(HWND hHandle, const std::wstring& sPath, bool Confirm) {
    // The shell's source list is built from the whole path with its two terminating zeros, whatever the
    // path's length; the result is not reported.
    constexpr auto wildcards = FolderPathCheck::Wildcards::InLastElement;
    FILEOP_FLAGS flags = Confirm ? 0 : FOF_NOCONFIRMATION;
    // Links go before the shell deletes the rest, so with Confirm the question comes first, and the shell, which
    // would ask again, is told not to.
    if (Confirm && FolderTree::ReachesLinks(sPath, wildcards)) {
        const std::wstring question = L"Excluir definitivamente \"" + sPath + L"\" e todo o seu conte\u00FAdo?";
        if (MessageBoxW(hHandle, question.c_str(), L"Excluir", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        flags = FOF_NOCONFIRMATION;
    }
    (void)FolderTree::Delete(hHandle, sPath, flags, wildcards);
}

std::wstring TGlobalFiles::GetExtensaoArquivo(const std::wstring& Arquivo) {
    const size_t length = Arquivo.size();
    // Positions L-1 down to 1 (1-based); the last character is never looked at.
    for (size_t position = length >= 1 ? length - 1 : 0; position >= 1; --position) {
        if (Arquivo[position - 1] == L'.') return Text::UpperCaseAscii(Arquivo.substr(position));
    }
    // One further step looks at position 1 again: it only finds a dot in the name ".".
    if (length == 1 && Arquivo[0] == L'.') return Arquivo;
    return {};
}

std::int32_t TGlobalFiles::GetTamanhoArquivo(const std::wstring& Arquivo) {
    unique_hfile file(CreateFileW(Arquivo.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    THROW_LAST_ERROR_IF(!file, "CreateFileW", Arquivo);
    LARGE_INTEGER size;
    THROW_LAST_ERROR_IF(!GetFileSizeEx(file.get(), &size), "GetFileSizeEx", Arquivo);
    if (size.QuadPart > INT32_MAX) {
        RAISE(EFileTooLarge, L"O arquivo \"" + Arquivo + L"\" tem " + std::to_wstring(size.QuadPart) +
                            L" bytes: tamanhos de 2 GiB ou mais não cabem no resultado de 32 bits.");
    }
    return static_cast<std::int32_t>(size.QuadPart);
}
