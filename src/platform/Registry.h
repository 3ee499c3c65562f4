// Registry access through RegKey, a key that carries its registry view. The IDEs register themselves in
// the 32-bit view (KEY_WOW64_32KEY), which is every key's view unless another is asked for, also in the
// 64-bit build; Windows' own keys (the version key, ODBC's driver list) are read in the process's own view.
// A child key opened or created through a key uses the key's view.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"

// A failed registry call (the key is named in the message), or a value of an unexpected type
// (code ERROR_DATATYPE_MISMATCH).
class ERegistryException : public Win32Error {
public:
    // "Unable to access registry key <root>\<path>: <system text> [<call>]".
    ERegistryException(SourcePlace place, DWORD code, const wchar_t* call, HKEY root, std::wstring_view path);
    // A message of its own, for failures that are not a system call's.
    ERegistryException(SourcePlace place, DWORD code, const wchar_t* call, std::wstring message);
};

enum class RegAccess { Read, ReadWrite };

// Which view of the registry a key is opened in.
enum class RegView {
    Bits32,       // KEY_WOW64_32KEY: the 32-bit programs' view, where the IDEs and their vendors write
    ProcessOwn,  // no view flag: the view of the running process (64-bit in the 64-bit build)
};

struct RegValue {
    std::wstring Name;
    DWORD Type = REG_NONE;
    std::vector<BYTE> Data;
    // REG_SZ / REG_EXPAND_SZ data as text (without the terminating NUL); REG_BINARY and others byte-wise.
    std::wstring AsText() const;
};

// "HKEY_LOCAL_MACHINE" and so on, for messages.
std::wstring RootKeyName(HKEY root);

class RegKey {
public:
    RegKey() = default;

    // Opens root\path. Returns nullopt only when the key does not exist; any other failure throws.
    static std::optional<RegKey> TryOpen(HKEY root, std::wstring_view path, RegAccess access = RegAccess::Read,
                                         RegView view = RegView::Bits32);
    // Opens root\path; a missing key throws ERegistryException naming the root and the key.
    static RegKey Open(HKEY root, std::wstring_view path, RegAccess access = RegAccess::Read,
                       RegView view = RegView::Bits32);
    // Opens root\path for reading and writing, creating it and its missing parents.
    static RegKey Create(HKEY root, std::wstring_view path, RegView view = RegView::Bits32);
    // Whether root\path exists (a key that exists but may not be read counts as existing).
    static bool KeyExists(HKEY root, std::wstring_view path, RegView view = RegView::Bits32);
    // Deletes root\path with all its subkeys and values; a missing key is no error.
    static void DeleteTree(HKEY root, std::wstring_view path, RegView view = RegView::Bits32);

    HKEY Handle() const { return FKey.get(); }
    const std::wstring& Path() const { return FPath; }
    RegView View() const { return FView; }
    explicit operator bool() const { return static_cast<bool>(FKey); }

    // Children in this key's view.
    std::optional<RegKey> TryOpenChild(std::wstring_view subPath, RegAccess access = RegAccess::Read) const;
    RegKey CreateChild(std::wstring_view subPath) const;

    std::vector<std::wstring> SubKeyNames() const;
    std::vector<std::wstring> ValueNames() const;
    std::vector<RegValue> Values() const;
    bool ValueExists(std::wstring_view name) const;
    std::optional<RegValue> TryReadValue(std::wstring_view name) const;
    // Text of a REG_SZ or REG_EXPAND_SZ value; nullopt when missing; another type throws ERegistryException.
    std::optional<std::wstring> TryReadString(std::wstring_view name) const;
    // As TryReadString, with a missing value read as the given default.
    std::wstring ReadString(std::wstring_view name, std::wstring_view defaultValue = {}) const;
    void WriteString(std::wstring_view name, std::wstring_view value) const;  // REG_SZ
    void WriteExpandString(std::wstring_view name, std::wstring_view value) const;
    void WriteDword(std::wstring_view name, DWORD value) const;
    void WriteBinary(std::wstring_view name, const void* data, size_t size) const;
    // Stores a value exactly as read (its name, type and data bytes), as Values() or TryReadValue gave it.
    void WriteValue(const RegValue& value) const;
    // Deletes a value; returns false when it did not exist.
    bool DeleteValue(std::wstring_view name) const;

private:
    RegKey(HKEY root, std::wstring path, RegView view, HKEY key)
        : FRoot(root), FPath(std::move(path)), FView(view), FKey(key) {}
    void WriteRaw(std::wstring_view name, DWORD type, const void* data, size_t size) const;
    std::wstring Describe() const;

    HKEY FRoot = nullptr;
    std::wstring FPath;
    RegView FView = RegView::Bits32;
    unique_hkey FKey;
};
