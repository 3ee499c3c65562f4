#include "common/QZUtils.h"

#include <windows.h>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/FolderTree.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"
#include "rtl/DateTimeText.h"
#include "rtl/Text.h"

namespace {

// How long WriteFile keeps trying a file that another program holds open.
constexpr ULONGLONG kSharingRetryMilliseconds = 2000;

std::unique_ptr<TStringList> ListFiles(const std::wstring& Path, const std::wstring* Extension) {
    // The listing reports no error (a missing or unreadable folder lists nothing), so there is nothing to
    // wrap in the class's error message.
    auto result = std::make_unique<TStringList>();
    std::wstring folder = Path;
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    for (const FileSystem::DirEntry& entry : FileSystem::ListEntries(folder + L"*.*")) {
        // Equality on purpose: a folder carrying further attribute bits is listed.
        if (entry.Attributes == FILE_ATTRIBUTE_DIRECTORY) continue;
        if (entry.Name == L"." || entry.Name == L"..") continue;
        if (Extension && Text::ExtractFileExt(entry.Name) != *Extension) continue;
        result->Add(entry.Name);
    }
    return result;
}

// Encodings a text file is read and written back in, told apart by the byte-order mark.
enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

std::wstring Decode(const std::string& bytes, TextEncoding& encoding) {
    std::string_view v(bytes);
    if (v.substr(0, 3) == "\xEF\xBB\xBF") {
        encoding = TextEncoding::Utf8;
        return Text::FromUtf8(v.substr(3));
    }
    if (v.substr(0, 2) == "\xFF\xFE") {
        encoding = TextEncoding::Utf16LE;
        return Text::FromUtf16Bytes(v.substr(2), false);
    }
    if (v.substr(0, 2) == "\xFE\xFF") {
        encoding = TextEncoding::Utf16BE;
        return Text::FromUtf16Bytes(v.substr(2), true);
    }
    encoding = TextEncoding::Ansi;
    return Text::FromAnsi(v);
}

std::string Encode(const std::wstring& text, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8: return "\xEF\xBB\xBF" + Text::ToUtf8(text);
        case TextEncoding::Utf16LE: return "\xFF\xFE" + Text::ToUtf16Bytes(text, false);
        case TextEncoding::Utf16BE: return "\xFE\xFF" + Text::ToUtf16Bytes(text, true);
        case TextEncoding::Ansi: break;
    }
    return Text::ToAnsi(text);
}

}  // namespace

std::wstring TUtils::BoolToStr(bool value) { return value ? L"true" : L"false"; }

bool TUtils::CopyDir(const std::wstring& fromDir, const std::wstring& toDir) {
    // Wildcards, roots, relative paths, "." and ".." segments and a copy into itself are refused before the shell
    // sees them. FOF_FILESONLY only narrows a wildcard source, so it would change nothing here; it is left out
    // because some shell implementations (Wine's) wrongly apply it to the subfolders of a plain folder and then
    // copy only the top level.
    return FolderTree::Copy(fromDir, toDir, 0) == 0;
}

bool TUtils::DelDir(const std::wstring& dir) {
    // Wildcards, roots, relative paths, "." and ".." segments are refused; links go as links.
    return FolderTree::Delete(nullptr, dir, FOF_SILENT | FOF_NOCONFIRMATION) == 0;
}

std::wstring TUtils::GetBetween(const std::wstring& Str, const std::wstring& StrStart, const std::wstring& StrEnd) {
    if (StrStart.empty() || StrEnd.empty()) return {};
    size_t start = Str.find(StrStart);
    if (start == std::wstring::npos) return {};
    std::wstring rest = Str.substr(start + StrStart.size());
    size_t end = rest.find(StrEnd);
    if (end == std::wstring::npos) return {};
    return rest.substr(0, end);
}

TDateTime TUtils::GetDateTimeFromUSA(const std::wstring& Data) {
    // 1-based positions: year 1-4, month 6-7, day 9-10, time 12-19; a short text gives empty pieces.
    auto piece = [&Data](size_t first, size_t count) {
        return first - 1 < Data.size() ? Data.substr(first - 1, count) : std::wstring();
    };
    const std::wstring text = piece(9, 2) + L"/" + piece(6, 2) + L"/" + piece(1, 4) + L" " + piece(12, 8);
    return DateTime::StrToDateTime(text);
}

std::unique_ptr<TStringList> TUtils::GetFilesDirectory(const std::wstring& Path) { return ListFiles(Path, nullptr); }

std::unique_ptr<TStringList> TUtils::GetFilesDirectory(const std::wstring& Path, const std::wstring& Extension) {
    return ListFiles(Path, &Extension);
}

void TUtils::ReplaceTextFile(const std::wstring& Arquivo, const std::wstring& TextOrig, const std::wstring& TextDest) {
    TextEncoding encoding = TextEncoding::Ansi;
    TStringList lines;
    lines.SetText(Decode(FileSystem::ReadAllBytes(Arquivo), encoding));
    lines.SetText(Text::ReplaceAll(lines.Text(), TextOrig, TextDest, true));
    // The file holds either its old or its new text at every moment: a failed write loses nothing.
    AtomicFile::ReplaceContents(Arquivo, Encode(lines.Text(), encoding));
}

void TUtils::WriteFile(const std::wstring& Arquivo, const std::string& Msg) {
    std::wstring folder = Text::ExtractFileDir(Arquivo);
    if (!folder.empty() && !FileSystem::DirectoryExists(folder) && !FileSystem::ForceDirectories(folder)) {
        DWORD code = GetLastError();
        THROW_WIN32(code ? code : ERROR_PATH_NOT_FOUND, "CreateDirectoryW", folder);
    }
    // Opens the existing file or creates it, in one step, not shared for the length of the call. Another
    // program may have it open for a moment (the user's log viewer reading it, a virus scanner looking at the
    // new file): a sharing violation is tried again for a short while before it is reported, so such a
    // reader does not end an installation run.
    const ULONGLONG giveUpAt = GetTickCount64() + kSharingRetryMilliseconds;
    unique_hfile file;
    for (;;) {
        file.reset(CreateFileW(Arquivo.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) break;
        const DWORD code = GetLastError();
        if ((code != ERROR_SHARING_VIOLATION && code != ERROR_LOCK_VIOLATION) || GetTickCount64() >= giveUpAt)
            THROW_WIN32(code, "CreateFileW", Arquivo);
        Sleep(20);
    }
    LARGE_INTEGER zero{};
    THROW_LAST_ERROR_IF(!SetFilePointerEx(file.get(), zero, nullptr, FILE_END), "SetFilePointerEx", Arquivo);
    const std::string line = Msg + "\r\n";
    size_t done = 0;
    while (done < line.size()) {
        DWORD wrote = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(line.size() - done, 1u << 30));
        THROW_LAST_ERROR_IF(!::WriteFile(file.get(), line.data() + done, want, &wrote, nullptr), "WriteFile", Arquivo);
        done += wrote;
    }
}
