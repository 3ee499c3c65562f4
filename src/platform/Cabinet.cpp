/*
 * Packs files into one cabinet and unpacks a cabinet into memory by driving cabinet.dll through C
 * callbacks. The library does its I/O through integer handles that are really THandle objects, so
 * the writing and the reading callbacks share one set of open, read, write, seek and close
 * helpers. Writing keeps its state in a context passed to the callbacks and builds the cabinet
 * under a temporary name before moving it to its destination. Reading sends each file's bytes to a
 * string instead of to disk, and finds its cabinet through a thread-local pointer that must be set
 * while the copy runs.
 */
#include "platform/Cabinet.h"

#include <fci.h>
#include <fcntl.h>
#include <fdi.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/FileSystem.h"
#include "platform/SystemLibrary.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace {

// cabinet.dll's functions, looked up once; every one is there on every supported Windows and under Wine.
struct TCabinetLibrary {
    // Must stay the first member: members are initialised in the order declared, and each lookup
    // below uses this handle.
    unique_hmodule Module = SystemLibrary::Load(L"cabinet.dll");
    decltype(&FCICreate) Create = SystemLibrary::Function<decltype(&FCICreate)>(Module, "FCICreate");
    decltype(&FCIAddFile) AddFile = SystemLibrary::Function<decltype(&FCIAddFile)>(Module, "FCIAddFile");
    decltype(&FCIFlushCabinet) FlushCabinet = SystemLibrary::Function<decltype(&FCIFlushCabinet)>(Module, "FCIFlushCabinet");
    decltype(&FCIDestroy) Destroy = SystemLibrary::Function<decltype(&FCIDestroy)>(Module, "FCIDestroy");
    decltype(&FDICreate) ReaderCreate = SystemLibrary::Function<decltype(&FDICreate)>(Module, "FDICreate");
    decltype(&FDICopy) ReaderCopy = SystemLibrary::Function<decltype(&FDICopy)>(Module, "FDICopy");
    decltype(&FDIDestroy) ReaderDestroy = SystemLibrary::Function<decltype(&FDIDestroy)>(Module, "FDIDestroy");

    bool Complete() const {
        return Create && AddFile && FlushCabinet && Destroy && ReaderCreate && ReaderCopy && ReaderDestroy;
    }
};

// The load happens once, on the first call, but the check runs on each call, so a library with a
// missing function raises every time instead of handing out null pointers.
const TCabinetLibrary& Library() {
    static const TCabinetLibrary library;
    if (!library.Complete())
        RAISE(ECabinetError, L"The system's cabinet library (cabinet.dll) is missing or lacks the functions to make and "
                             L"read cabinet files.");
    return library;
}

// What a handle given to the cabinet library stands for: a file, or (reading) a file's contents in memory.
struct THandle {
    HANDLE File = INVALID_HANDLE_VALUE;
    // Not owned: the string belongs to the read context and must outlive the handle. While it is
    // set, WriteTo appends here and File stays invalid, so the destructor has nothing to close.
    std::string* Sink = nullptr;
    ~THandle() {
        if (File != INVALID_HANDLE_VALUE) CloseHandle(File);
    }
};

// Gives ownership to the cabinet library as a plain integer. CloseOf takes it back, so a handle
// that is never closed leaks its object and its open file.
INT_PTR Released(std::unique_ptr<THandle> handle) { return reinterpret_cast<INT_PTR>(handle.release()); }
// Borrows the object without a check: the value must come from Released and not have been closed
// yet, and -1 must never get here.
THandle& Of(INT_PTR handle) { return *reinterpret_cast<THandle*>(handle); }

// The library's names are 8-bit: ours are UTF-8, turned back here.
std::wstring FromName(const char* name) { return Text::FromUtf8(name ? name : ""); }

// Turns the C runtime's open flags into CreateFileW arguments. Returns -1 on failure, with the
// system's error in error when the caller passes a place for it.
INT_PTR OpenFile(const std::wstring& path, int oflag, DWORD* error) {
    DWORD access = GENERIC_READ;
    // _O_RDONLY is zero and cannot be tested as a bit, so reading is the default and only the two
    // writing flags change it.
    if ((oflag & (_O_WRONLY | _O_RDWR)) != 0) access = (oflag & _O_WRONLY) ? GENERIC_WRITE : GENERIC_READ | GENERIC_WRITE;
    const DWORD disposition = (oflag & _O_CREAT) ? ((oflag & _O_EXCL) ? CREATE_NEW : CREATE_ALWAYS) : OPEN_EXISTING;
    // Allocated before the file is opened, so that running out of memory here cannot leave an open
    // file behind.
    auto handle = std::make_unique<THandle>();
    handle->File = CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle->File == INVALID_HANDLE_VALUE) {
        if (error) *error = GetLastError();
        return -1;
    }
    return Released(std::move(handle));
}

// The largest UINT, which is -1 converted, is the failure result the library expects. A count
// below cb, or 0, means the end of the file was reached.
UINT ReadFrom(INT_PTR hf, void* memory, UINT cb) {
    DWORD read = 0;
    if (!ReadFile(Of(hf).File, memory, cb, &read, nullptr)) return static_cast<UINT>(-1);
    return read;
}

UINT WriteTo(INT_PTR hf, const void* memory, UINT cb) {
    THandle& h = Of(hf);
    if (h.Sink) {
        h.Sink->append(static_cast<const char*>(memory), cb);
        return cb;
    }
    DWORD written = 0;
    if (!WriteFile(h.File, memory, cb, &written, nullptr)) return static_cast<UINT>(-1);
    return written;
}

int CloseOf(INT_PTR hf) {
    // Taking the object into a unique_ptr runs its destructor, which closes the file if there is
    // one. The handle is dead after this call.
    std::unique_ptr<THandle> owned(&Of(hf));
    return 0;
}

long SeekIn(INT_PTR hf, long dist, int seektype) {
    // Any seektype other than SEEK_CUR and SEEK_END is taken as an offset from the start.
    const DWORD method = seektype == SEEK_CUR ? FILE_CURRENT : seektype == SEEK_END ? FILE_END : FILE_BEGIN;
    const DWORD position = SetFilePointer(Of(hf).File, dist, nullptr, method);
    return position == INVALID_SET_FILE_POINTER ? -1 : static_cast<long>(position);
}

std::string Utf8Name(const std::wstring& name) { return Text::ToUtf8(name); }

bool IsAscii(const std::wstring& text) {
    for (wchar_t c : text)
        if (c >= 0x80) return false;
    return true;
}

// Temporary files of the library: in the user's temporary folder, named after the process and a counter.
std::wstring TemporaryName(const wchar_t* kind) {
    // The counter keeps names apart between threads and calls of one process, the process id
    // between processes running at once: process 1234 gets qzcab-1234-1, then qzcab-1234-2. Only a
    // name is made here, not a file.
    static std::atomic<unsigned> counter{0};
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) THROW_WIN32(GetLastError(), "GetTempPathW", L"");
    return std::wstring(folder) + L"qzcab-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) +
           kind;
}

// --- Writing -----------------------------------------------------------------------------------------------

struct TWriteContext {
    // Borrowed from Write's caller. FciOpenInfo uses it to turn a token back into its entry.
    const std::vector<Cabinet::TEntry>* Entries = nullptr;
    std::wstring Failed;  // the file a callback could not open or read, with the system's reason
    // Each name given out by FciTempFile, so that Write can delete whatever the library did not.
    std::vector<std::wstring> Temporaries;
};

// The source of entry n is handed to the library as "#<n>", so no path length limit of its applies.
std::string SourceToken(size_t index) { return "#" + std::to_string(index); }

// The FNFCI macros from fci.h, and the FDI ones further down, declare the whole function,
// including its calling convention and the parameter names the bodies use, such as cb, hf, err and
// pv.
FNFCIALLOC(FciAlloc) { return HeapAlloc(GetProcessHeap(), 0, cb); }
FNFCIFREE(FciFree) { HeapFree(GetProcessHeap(), 0, memory); }

FNFCIOPEN(FciOpen) {
    auto* ctx = static_cast<TWriteContext*>(pv);
    DWORD error = 0;
    const std::wstring path = FromName(pszFile);
    const INT_PTR handle = OpenFile(path, oflag, &error);
    (void)pmode;
    if (handle == -1) {
        *err = static_cast<int>(error);
        // The library reports only an error code, so the path and reason are kept here for Write
        // to add to its message.
        ctx->Failed = path + L": " + SystemErrorMessage(error);
    }
    return handle;
}

FNFCIREAD(FciRead) {
    (void)pv;
    const UINT read = ReadFrom(hf, memory, cb);
    if (read == static_cast<UINT>(-1)) *err = static_cast<int>(GetLastError());
    return read;
}

FNFCIWRITE(FciWrite) {
    (void)pv;
    const UINT written = WriteTo(hf, memory, cb);
    if (written == static_cast<UINT>(-1)) *err = static_cast<int>(GetLastError());
    return written;
}

FNFCICLOSE(FciClose) {
    (void)err;
    (void)pv;
    return CloseOf(hf);
}

FNFCISEEK(FciSeek) {
    (void)pv;
    const long position = SeekIn(hf, dist, seektype);
    if (position == -1) *err = static_cast<int>(GetLastError());
    return position;
}

FNFCIDELETE(FciDelete) {
    (void)pv;
    if (DeleteFileW(FromName(pszFile).c_str())) return 0;
    *err = static_cast<int>(GetLastError());
    return -1;
}

FNFCIGETTEMPFILE(FciTempFile) {
    auto* ctx = static_cast<TWriteContext*>(pv);
    // An exception must not travel through the library's C frames, so any failure becomes FALSE,
    // which the library treats as having no temporary file.
    try {
        const std::wstring name = TemporaryName(L".tmp");
        const std::string utf8 = Utf8Name(name);
        // The extra byte is the terminating zero. A name that does not fit is refused rather than
        // cut short, since a cut name would point to another file.
        if (utf8.size() + 1 > static_cast<size_t>(cbTempName)) return FALSE;
        memcpy(pszTempName, utf8.c_str(), utf8.size() + 1);
        ctx->Temporaries.push_back(name);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

FNFCIFILEPLACED(FciFilePlaced) {
    (void)pccab, (void)pszFile, (void)cbFile, (void)fContinuation, (void)pv;
    // Returning -1 would stop the library; 0 lets it go on. The same holds for FciStatus.
    return 0;
}

FNFCIGETNEXTCABINET(FciNextCabinet) {
    (void)pccab, (void)cbPrevCab, (void)pv;
    return FALSE;  // one cabinet only
}

FNFCISTATUS(FciStatus) {
    (void)typeStatus, (void)cb1, (void)cb2, (void)pv;
    return 0;
}

// Called by the library for each added file: opens the source behind the token and supplies its
// date, time and attributes. The token "#2" gives index 2, the third entry. The returned handle is
// later closed through FciClose.
FNFCIGETOPENINFO(FciOpenInfo) {
    auto* ctx = static_cast<TWriteContext*>(pv);
    if (!pszName || pszName[0] != '#') return -1;
    const size_t index = static_cast<size_t>(std::strtoul(pszName + 1, nullptr, 10));
    if (index >= ctx->Entries->size()) return -1;
    const Cabinet::TEntry& entry = (*ctx->Entries)[index];
    DWORD error = 0;
    const INT_PTR handle = OpenFile(entry.Source, _O_RDONLY, &error);
    if (handle == -1) {
        *err = static_cast<int>(error);
        ctx->Failed = entry.Source + L": " + SystemErrorMessage(error);
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    FILETIME local{};
    // Cabinets hold local time in DOS format, so the UTC write time is converted twice. If any
    // step fails, a fixed date is used and the file is still archived. In 0x21 the day is 1 (low
    // five bits), the month 1 (next four) and the year 0, counted from 1980.
    if (!GetFileInformationByHandle(Of(handle).File, &info) || !FileTimeToLocalFileTime(&info.ftLastWriteTime, &local) ||
        !FileTimeToDosDateTime(&local, pdate, ptime)) {
        *pdate = 0x21;  // 1980-01-01
        *ptime = 0;
    }
    *pattribs = static_cast<USHORT>(info.dwFileAttributes & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH));
    // FdiNotify tests this flag to choose between UTF-8 and the OEM code page when it decodes the
    // name.
    if (!IsAscii(entry.Name)) *pattribs |= _A_NAME_IS_UTF;
    return handle;
}

std::wstring FciErrorText(const ERF& erf) {
    switch (erf.erfOper) {
        case FCIERR_OPEN_SRC: return L"a file to archive could not be opened";
        case FCIERR_READ_SRC: return L"a file to archive could not be read";
        case FCIERR_ALLOC_FAIL: return L"out of memory";
        case FCIERR_TEMP_FILE: return L"a temporary file could not be made";
        case FCIERR_BAD_COMPR_TYPE: return L"the compression is not known";
        case FCIERR_CAB_FILE: return L"the cabinet file could not be written";
        case FCIERR_USER_ABORT: return L"stopped";
        case FCIERR_MCI_FAIL: return L"the compression failed";
        default: return L"error " + std::to_wstring(erf.erfOper);
    }
}

// --- Reading -----------------------------------------------------------------------------------------------

// The reader's callbacks carry no context: the cabinet being read is named by a token that its open callback
// turns into the file of the thread's read.
const char kCabinetToken[] = "?cabinet";
// One per thread, so reads running at once on different threads each open their own cabinet.
thread_local const std::wstring* tReadCabinet = nullptr;

struct TReadContext {
    // A deque because push_back leaves references to existing elements valid: an open sink points
    // at a string in here, which a growing vector would move.
    std::deque<std::pair<std::wstring, std::string>> Files;
};

FNALLOC(FdiAlloc) { return HeapAlloc(GetProcessHeap(), 0, cb); }
FNFREE(FdiFree) { HeapFree(GetProcessHeap(), 0, pv); }
FNOPEN(FdiOpen) {
    (void)pmode;
    if (!tReadCabinet || strcmp(pszFile, kCabinetToken) != 0) return -1;  // never another file
    // Writing and creating flags are masked out, so the cabinet is opened for reading only and
    // must already exist.
    return OpenFile(*tReadCabinet, oflag & ~(_O_WRONLY | _O_RDWR | _O_CREAT), nullptr);
}
FNREAD(FdiRead) { return ReadFrom(hf, pv, cb); }
FNWRITE(FdiWrite) { return WriteTo(hf, pv, cb); }
FNCLOSE(FdiClose) { return CloseOf(hf); }
FNSEEK(FdiSeek) { return SeekIn(hf, dist, seektype); }

// Called at each step of the extraction. For a file about to be copied it returns the handle that
// receives the data; -1 would stop the whole read and 0 would skip the file.
FNFDINOTIFY(FdiNotify) {
    auto* ctx = static_cast<TReadContext*>(pfdin->pv);
    switch (fdint) {
        case fdintCOPY_FILE: {
            const std::wstring name = (pfdin->attribs & _A_NAME_IS_UTF) ? Text::FromUtf8(pfdin->psz1)
                                                                        : Text::FromCodePage(pfdin->psz1, CP_OEMCP);
            ctx->Files.push_back({name, {}});
            auto sink = std::make_unique<THandle>();
            sink->Sink = &ctx->Files.back().second;
            return Released(std::move(sink));
        }
        case fdintCLOSE_FILE_INFO:
            // Closing frees only the sink object; the collected contents stay in the context.
            CloseOf(pfdin->hf);
            return TRUE;
        case fdintNEXT_CABINET: return -1;  // one cabinet only
        default: return 0;
    }
}

}  // namespace

void Cabinet::Write(const std::wstring& CabFile, const std::vector<TEntry>& Entries) {
    const TCabinetLibrary& cabinet = Library();
    // Checked before anything is written. The limit counts UTF-8 bytes with the terminating zero,
    // so a name with accented letters reaches it with fewer characters.
    for (const TEntry& entry : Entries)
        if (Utf8Name(entry.Name).size() >= CB_MAX_FILENAME || entry.Name.empty())
            RAISE(ECabinetError, L"The name \"" + entry.Name + L"\" cannot be stored in a cabinet file.");

    // Written under a short temporary name (the library limits its paths to 255 bytes), then moved into place.
    const std::wstring temporary = TemporaryName(L".cab");
    const std::string utf8 = Utf8Name(temporary);
    const size_t slash = utf8.rfind('\\');
    CCAB ccab{};
    // The largest signed 32-bit value, 2147483647, for both the cabinet and the folder threshold,
    // so the library has no smaller limit at which to split the output.
    ccab.cb = 0x7FFFFFFF;
    ccab.cbFolderThresh = 0x7FFFFFFF;
    ccab.iCab = 1;
    // The library wants the folder with its trailing backslash and the file name apart:
    // "C:\Temp\qzcab-1234-1.cab" has its last slash at 7 and gives "C:\Temp\" and
    // "qzcab-1234-1.cab". With no slash found, slash + 1 wraps to 0, so both calls stay in range
    // until the next line rejects the path.
    const std::string folder = utf8.substr(0, slash + 1), file = utf8.substr(slash + 1);
    if (slash == std::string::npos || folder.size() >= sizeof ccab.szCabPath || file.size() >= sizeof ccab.szCab)
        RAISE(ECabinetError, L"The temporary folder's path is too long for a cabinet file: " + temporary);
    memcpy(ccab.szCabPath, folder.c_str(), folder.size() + 1);
    memcpy(ccab.szCab, file.c_str(), file.size() + 1);

    TWriteContext ctx;
    ctx.Entries = &Entries;
    ERF erf{};
    // Always throws, so the code after a call to it runs only on success. It removes the temporary
    // cabinet first.
    auto fail = [&](const std::wstring& what) {
        DeleteFileW(temporary.c_str());
        RAISE(ECabinetError, L"The cabinet file " + CabFile + L" could not be written: " + what +
                                 (ctx.Failed.empty() ? std::wstring() : L" (" + ctx.Failed + L")") + L".");
    };
    HFCI fci = cabinet.Create(&erf, FciFilePlaced, FciAlloc, FciFree, FciOpen, FciRead, FciWrite, FciClose, FciSeek,
                              FciDelete, FciTempFile, &ccab, &ctx);
    if (!fci) fail(FciErrorText(erf));
    bool ok = true;
    for (size_t i = 0; ok && i < Entries.size(); ++i) {
        // Local copies, because the library's parameters are pointers to non-const characters.
        std::string source = SourceToken(i);
        std::string name = Utf8Name(Entries[i].Name);
        ok = cabinet.AddFile(fci, source.data(), name.data(), FALSE, FciNextCabinet, FciStatus, FciOpenInfo,
                             tcompTYPE_MSZIP) != FALSE;
    }
    // The cabinet is completed only by this flush; adding files alone does not finish it.
    if (ok) ok = cabinet.FlushCabinet(fci, FALSE, FciNextCabinet, FciStatus) != FALSE;
    // Copied before Destroy, because the library holds a pointer to erf until then and may still
    // call back.
    const ERF failure = erf;
    cabinet.Destroy(fci);
    // Runs after Destroy, since a temporary file the library still had open could not be deleted.
    // Names already removed through FciDelete just fail here, which does no harm.
    for (const std::wstring& name : ctx.Temporaries) DeleteFileW(name.c_str());
    if (!ok) fail(FciErrorText(failure));
    // The temporary folder may be on another drive than CabFile, where a plain rename fails;
    // MOVEFILE_COPY_ALLOWED lets the system copy and delete instead.
    if (!MoveFileExW(temporary.c_str(), CabFile.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        // Saved first, because DeleteFileW can overwrite the thread's last error.
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        fail(SystemErrorMessage(error));
    }
}

std::vector<std::pair<std::wstring, std::string>> Cabinet::ReadAll(const std::wstring& CabFile) {
    const TCabinetLibrary& cabinet = Library();
    ERF erf{};
    HFDI fdi = cabinet.ReaderCreate(FdiAlloc, FdiFree, FdiOpen, FdiRead, FdiWrite, FdiClose, FdiSeek, cpuUNKNOWN, &erf);
    if (!fdi) RAISE(ECabinetError, L"The cabinet file " + CabFile + L" could not be read: the reader could not start.");
    TReadContext ctx;
    // Must be set before ReaderCopy, which opens the cabinet through FdiOpen; without it each open
    // is refused.
    tReadCabinet = &CabFile;
    std::string name = kCabinetToken;
    std::string path;
    // The library joins path and name before opening, so with path left empty FdiOpen receives the
    // bare token it compares against.
    const BOOL ok = cabinet.ReaderCopy(fdi, name.data(), path.data(), 0, FdiNotify, nullptr, &ctx);
    tReadCabinet = nullptr;
    const ERF failure = erf;
    cabinet.ReaderDestroy(fdi);
    if (!ok)
        RAISE(ECabinetError, L"The cabinet file " + CabFile + L" could not be read (it is not a cabinet, or it is damaged; "
                             L"error " + std::to_wstring(failure.erfOper) + L").");
    // Moves the names and contents out of the deque, so large files are not copied.
    return {std::make_move_iterator(ctx.Files.begin()), std::make_move_iterator(ctx.Files.end())};
}
