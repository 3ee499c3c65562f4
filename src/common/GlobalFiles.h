// TGlobal's file-system routines (unit QZ.Global): file and folder listings, a folder's date, deletion
// through the shell, a file name's extension and a file's size.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/StringList.h"

// A file whose size does not fit the 32-bit result of GetTamanhoArquivo.
class EFileTooLarge : public Exception {
public:
    using Exception::Exception;
};

class TGlobalFiles {
public:
    // Appends to Lista the full path (Diretorio, one backslash, name) of every entry of Diretorio whose
    // attribute word is not exactly FILE_ATTRIBUTE_DIRECTORY: files of every kind, folders that carry any
    // further attribute (listed like files, not entered), and "." or ".." when they report such a word.
    // With SubDiretorio, plain folders are listed the same way where they are met (depth first).
    // Lista is neither cleared nor sorted. A missing or unreadable folder adds nothing.
    static void GetListArquivos(const std::wstring& Diretorio, bool SubDiretorio, TStringList& Lista);
    // Appends the full path of every subfolder of Diretorio whose attribute word is exactly
    // FILE_ATTRIBUTE_DIRECTORY ("." and ".." left out); with SubDiretorio each one is followed by the
    // folders below it (pre-order). Files, hidden and system folders are never added.
    static void GetListDiretorios(const std::wstring& Diretorio, bool SubDiretorio, TStringList& Lista);
    // Last-write time (local time, by the time-zone rules of that date) of the first entry matching the
    // pattern Diretorio that is neither hidden nor system. Anything else, also a path ending in a
    // backslash, gives the current local time. Never throws.
    static TDateTime GetDataDir(const std::wstring& Diretorio);
    // Deletes sPath (a file or a folder with its contents; wildcards allowed in the last element) through
    // the shell, for good (no recycle bin). With Confirm the shell asks first and shows its own dialogs,
    // owned by hHandle; without it nothing is asked. Nothing is reported to the caller. Links (junctions,
    // symbolic links) go as links, never what they point to (with Confirm, a question of its own comes before
    // any of them goes). A drive or share root, a relative path and a "." or ".." segment delete nothing.
    static void DeletaDir(HWND hHandle, const std::wstring& sPath, bool Confirm);
    // The text after the last "." before the final character, ASCII letters upper-cased ("a.tar.gz" ->
    // "GZ"); empty when there is none. The scan passes over folder separators; "." alone gives ".".
    static std::wstring GetExtensaoArquivo(const std::wstring& Arquivo);
    // Size in bytes of a file that no one else holds open (it is opened with exclusive sharing).
    // Throws Win32Error when the file cannot be opened (missing, a folder, open elsewhere) and
    // EFileTooLarge for a file of 2 GiB or more, whose size the 32-bit result cannot hold.
    static std::int32_t GetTamanhoArquivo(const std::wstring& Arquivo);
};
