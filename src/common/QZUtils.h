// Unit QZ.Utils: the maker's folder, file and text routines, as class-level routines of TUtils.
#pragma once
#include <memory>
#include <string>

#include "rtl/DateTime.h"
#include "rtl/StringList.h"

class TUtils {
public:
    TUtils() = delete;

    // "true" or "false", in lower case.
    static std::wstring BoolToStr(bool value);
    // Copies the folder fromDir with all its contents to toDir through the shell (progress window and
    // the shell's own questions included). True exactly when the shell reports success. Never throws.
    // False without calling the shell for a drive or share root, a relative path, a "." or ".." segment, a
    // wildcard, or folders of which one is the other or lies inside it.
    [[nodiscard]] static bool CopyDir(const std::wstring& fromDir, const std::wstring& toDir);
    // Deletes the folder dir and everything in it for good (no recycle bin), silently. Never throws. Links
    // (junctions, symbolic links) are removed as links, never what they point to. False without calling the
    // shell for a drive or share root, a relative path, a "." or ".." segment or a wildcard.
    [[nodiscard]] static bool DelDir(const std::wstring& dir);
    // The text between the first StrStart and the first StrEnd after it; empty when either is missing.
    static std::wstring GetBetween(const std::wstring& Str, const std::wstring& StrStart, const std::wstring& StrEnd);
    // "yyyy-mm-dd hh:nn:ss" (only the character positions count) read under the current regional
    // settings as day/month/year time. Throws EConvertError when the result cannot be read.
    static TDateTime GetDateTimeFromUSA(const std::wstring& Data);
    // Bare names of the folder's entries in enumeration order (folders whose attribute word is exactly
    // FILE_ATTRIBUTE_DIRECTORY, "." and ".." left out). The caller owns the list. A missing or unreadable
    // folder gives an empty list.
    static std::unique_ptr<TStringList> GetFilesDirectory(const std::wstring& Path);
    // As above, keeping only names whose extension (from the last dot, dot included) equals Extension,
    // letter case significant.
    static std::unique_ptr<TStringList> GetFilesDirectory(const std::wstring& Path, const std::wstring& Extension);
    // Replaces every TextOrig (letter case ignored) by TextDest in the file, keeping its encoding and
    // byte-order mark; lines are written back ended by CR LF. Throws Win32Error when the file cannot be
    // read or written.
    static void ReplaceTextFile(const std::wstring& Arquivo, const std::wstring& TextOrig, const std::wstring& TextDest);
    // Appends Msg (bytes as given, ANSI code page) and CR LF to the file, creating it and its folders.
    // Throws Win32Error when a folder cannot be created or the file cannot be opened or written.
    static void WriteFile(const std::wstring& Arquivo, const std::string& Msg);
};
