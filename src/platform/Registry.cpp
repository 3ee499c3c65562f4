#include "platform/Registry.h"

namespace {

REGSAM ViewFlag(RegView view) { return view == RegView::Bits32 ? KEY_WOW64_32KEY : 0; }

REGSAM AccessMask(RegAccess access, RegView view) {
    return (access == RegAccess::Read ? KEY_READ : KEY_READ | KEY_WRITE) | ViewFlag(view);
}

// Registry paths may start with a backslash meaning "from the root"; the API wants none.
std::wstring Normalize(std::wstring_view path) {
    size_t b = 0;
    while (b < path.size() && path[b] == L'\\') ++b;
    size_t e = path.size();
    while (e > b && path[e - 1] == L'\\') --e;
    return std::wstring(path.substr(b, e - b));
}

std::wstring JoinPath(std::wstring_view a, std::wstring_view b) {
    std::wstring r(a);
    // The separator is added only between two non-empty parts, so a child of the root gets no
    // leading backslash and an empty sub-path gives the key's own path.
    if (!r.empty() && !b.empty()) r += L'\\';
    r += b;
    return r;
}

}  // namespace

// Raises an ERegistryException for a failed registry call on root\path.
#define THROW_REGISTRY(rc, call, root, path) \
    THROW_WIN32_ERROR(ERegistryException, static_cast<DWORD>(rc), L##call, (root), (path))

ERegistryException::ERegistryException(SourcePlace place, DWORD code, const wchar_t* call, HKEY root,
                                       std::wstring_view path)
    : Win32Error(place, code, call,
                 OwnMessage{L"Unable to access registry key " + RootKeyName(root) + L"\\" + std::wstring(path) + L": " +
                            SystemErrorMessage(code) + L" [" + call + L"]"}) {}

ERegistryException::ERegistryException(SourcePlace place, DWORD code, const wchar_t* call, std::wstring message)
    : Win32Error(place, code, call, OwnMessage{std::move(message)}) {}

// The division drops an odd last byte: 5 bytes give 2 characters. Only NULs at the end are
// removed, so those between the strings of a REG_MULTI_SZ stay in the text.
std::wstring RegValue::AsText() const {
    // String types hold UTF-16 text; binary values are read the same way, two bytes to a character.
    std::wstring s(reinterpret_cast<const wchar_t*>(Data.data()), Data.size() / sizeof(wchar_t));
    while (!s.empty() && s.back() == L'\0') s.pop_back();
    return s;
}

// The predefined roots are constant handle values, so comparing them is enough; any other handle
// gets the general name.
std::wstring RootKeyName(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return L"HKEY_LOCAL_MACHINE";
    if (root == HKEY_CURRENT_USER) return L"HKEY_CURRENT_USER";
    if (root == HKEY_CLASSES_ROOT) return L"HKEY_CLASSES_ROOT";
    if (root == HKEY_USERS) return L"HKEY_USERS";
    return L"HKEY";
}

std::optional<RegKey> RegKey::TryOpen(HKEY root, std::wstring_view path, RegAccess access, RegView view) {
    std::wstring p = Normalize(path);
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(root, p.c_str(), 0, AccessMask(access, view), &key);
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) return std::nullopt;
    if (rc != ERROR_SUCCESS) THROW_REGISTRY(rc, "RegOpenKeyExW", root, p);
    // The RegKey takes ownership of the raw handle and stores the normalized path, which JoinPath
    // and the error messages build on.
    return RegKey(root, p, view, key);
}

RegKey RegKey::Open(HKEY root, std::wstring_view path, RegAccess access, RegView view) {
    auto key = TryOpen(root, path, access, view);
    // TryOpen has already thrown for other failures, so an empty result can only mean a missing
    // key.
    if (!key) THROW_REGISTRY(ERROR_FILE_NOT_FOUND, "RegOpenKeyExW", root, Normalize(path));
    return std::move(*key);
}

RegKey RegKey::Create(HKEY root, std::wstring_view path, RegView view) {
    std::wstring p = Normalize(path);
    HKEY key = nullptr;
    // An existing key is opened with its contents untouched; a new one is non-volatile, so it
    // survives a restart.
    LONG rc = RegCreateKeyExW(root, p.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, AccessMask(RegAccess::ReadWrite, view),
                              nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) THROW_REGISTRY(rc, "RegCreateKeyExW", root, p);
    return RegKey(root, p, view, key);
}

bool RegKey::KeyExists(HKEY root, std::wstring_view path, RegView view) {
    std::wstring p = Normalize(path);
    unique_hkey key;
    // KEY_QUERY_VALUE asks for little, so a key with limited rights can still be opened;
    // unique_hkey closes the handle on return.
    LONG rc = RegOpenKeyExW(root, p.c_str(), 0, KEY_QUERY_VALUE | ViewFlag(view), key.put());
    return rc == ERROR_SUCCESS || rc == ERROR_ACCESS_DENIED;
}

void RegKey::DeleteTree(HKEY root, std::wstring_view path, RegView view) {
    std::wstring p = Normalize(path);
    // An empty path would open the root itself, and the tree deletion below would then empty the
    // whole root.
    if (p.empty()) return;
    unique_hkey key;
    LONG rc = RegOpenKeyExW(root, p.c_str(), 0, KEY_READ | KEY_WRITE | DELETE | ViewFlag(view), key.put());
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) return;
    if (rc != ERROR_SUCCESS) THROW_REGISTRY(rc, "RegOpenKeyExW", root, p);
    // With a null subkey name this removes everything beneath the key but leaves the key itself,
    // which is why its parent is needed below.
    rc = RegDeleteTreeW(key.get(), nullptr);
    if (rc != ERROR_SUCCESS) THROW_REGISTRY(rc, "RegDeleteTreeW", root, p);
    // Windows keeps a deleted key until its last handle is closed, so this one is released before
    // the key is deleted.
    key.reset();
    // Software\A\B splits into parent Software\A and name B. A path without a backslash has no
    // parent path, and the root handle serves as the parent.
    size_t slash = p.rfind(L'\\');
    std::wstring parentPath = slash == std::wstring::npos ? std::wstring() : p.substr(0, slash);
    std::wstring name = slash == std::wstring::npos ? p : p.substr(slash + 1);
    HKEY parent = root;
    unique_hkey parentOwner;
    if (!parentPath.empty()) {
        rc = RegOpenKeyExW(root, parentPath.c_str(), 0, KEY_READ | KEY_WRITE | ViewFlag(view), parentOwner.put());
        if (rc != ERROR_SUCCESS) THROW_REGISTRY(rc, "RegOpenKeyExW", root, parentPath);
        parent = parentOwner.get();
    }
    rc = RegDeleteKeyExW(parent, name.c_str(), ViewFlag(view), 0);
    // A key that someone else removed in the meantime counts as deleted.
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) THROW_REGISTRY(rc, "RegDeleteKeyExW", root, p);
}

std::wstring RegKey::Describe() const { return RootKeyName(FRoot) + L"\\" + FPath; }

std::optional<RegKey> RegKey::TryOpenChild(std::wstring_view subPath, RegAccess access) const {
    // Opened from this key's handle, not from the root again: under the 32-bit view a full path costs an open per
    // component (and the redirection's look-ups) where a relative one costs one.
    const std::wstring sub = Normalize(subPath);
    const std::wstring path = JoinPath(FPath, sub);
    HKEY key = nullptr;
    const LONG rc = RegOpenKeyExW(FKey.get(), sub.c_str(), 0, AccessMask(access, FView), &key);
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) return std::nullopt;
    if (rc != ERROR_SUCCESS) THROW_REGISTRY(rc, "RegOpenKeyExW", FRoot, path);
    return RegKey(FRoot, path, FView, key);
}

RegKey RegKey::CreateChild(std::wstring_view subPath) const { return Create(FRoot, JoinPath(FPath, Normalize(subPath)), FView); }

std::vector<std::wstring> RegKey::SubKeyNames() const {
    std::vector<std::wstring> names;
    DWORD count = 0, maxLen = 0;
    LONG rc = RegQueryInfoKeyW(FKey.get(), nullptr, nullptr, nullptr, &count, &maxLen, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) THROW_REGISTRY(rc, "RegQueryInfoKeyW", FRoot, FPath);
    // maxLen leaves out the terminating NUL, so the buffer needs more than maxLen characters. It
    // is only a first guess, since a longer name may be added before the loop reaches it.
    std::wstring buffer(maxLen + 2, L'\0');
    for (DWORD i = 0;; ++i) {
        // The call overwrites len with the length it found, so the full buffer size is set again
        // on each pass.
        DWORD len = static_cast<DWORD>(buffer.size());
        rc = RegEnumKeyExW(FKey.get(), i, buffer.data(), &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc == ERROR_MORE_DATA) {
            buffer.resize(buffer.size() * 2);
            // Repeats the same index with the larger buffer. At index 0 the unsigned i wraps round
            // and the loop's ++i brings it back to 0.
            --i;
            continue;
        }
        if (rc != ERROR_SUCCESS) THROW_REGISTRY(rc, "RegEnumKeyExW", FRoot, FPath);
        names.emplace_back(buffer.data(), len);
    }
    return names;
}

std::vector<RegValue> RegKey::Values() const {
    std::vector<RegValue> values;
    DWORD count = 0, maxName = 0, maxData = 0;
    LONG rc = RegQueryInfoKeyW(FKey.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName,
                               &maxData, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) THROW_REGISTRY(rc, "RegQueryInfoKeyW", FRoot, FPath);
    std::wstring name(maxName + 2, L'\0');
    std::vector<BYTE> data(maxData + 2);
    for (DWORD i = 0;; ++i) {
        DWORD nameLen = static_cast<DWORD>(name.size()), dataLen = static_cast<DWORD>(data.size()), type = 0;
        rc = RegEnumValueW(FKey.get(), i, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc == ERROR_MORE_DATA) {
            // ERROR_MORE_DATA does not tell which buffer was too small, so both grow: a data
            // buffer of 102 bytes becomes 268. The same index is then read again.
            name.resize(name.size() * 2 + 64);
            data.resize(data.size() * 2 + 64);
            --i;
            continue;
        }
        if (rc != ERROR_SUCCESS) THROW_REGISTRY(rc, "RegEnumValueW", FRoot, FPath);
        RegValue v;
        v.Name.assign(name.data(), nameLen);
        v.Type = type;
        // The buffer is shared by all values, so only the dataLen bytes written for this one are
        // copied.
        v.Data.assign(data.begin(), data.begin() + dataLen);
        values.push_back(std::move(v));
    }
    return values;
}

std::vector<std::wstring> RegKey::ValueNames() const {
    std::vector<std::wstring> names;
    for (auto& v : Values()) names.push_back(std::move(v.Name));
    return names;
}

std::optional<RegValue> RegKey::TryReadValue(std::wstring_view name) const {
    std::wstring n(name);
    DWORD type = 0, size = 0;
    // Without a buffer the call reports only type and size, which sizes the first read below.
    LONG rc = RegQueryValueExW(FKey.get(), n.c_str(), nullptr, &type, nullptr, &size);
    if (rc == ERROR_FILE_NOT_FOUND) return std::nullopt;
    RegValue v;
    v.Name = n;
    for (;;) {
        if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) THROW_REGISTRY(rc, "RegQueryValueExW", FRoot, FPath);
        v.Data.resize(size);
        // The value may grow between the two calls. If 10 bytes were expected and 30 are there
        // now, the call returns ERROR_MORE_DATA with size 30, and the next pass reads with that.
        rc = RegQueryValueExW(FKey.get(), n.c_str(), nullptr, &type, v.Data.data(), &size);
        if (rc == ERROR_SUCCESS) break;
        if (rc == ERROR_FILE_NOT_FOUND) return std::nullopt;
    }
    // Cuts the buffer to what was read, as the value may also have shrunk.
    v.Data.resize(size);
    v.Type = type;
    return v;
}

bool RegKey::ValueExists(std::wstring_view name) const {
    std::wstring n(name);
    // Any failure, not just a missing value, gives false here.
    return RegQueryValueExW(FKey.get(), n.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::optional<std::wstring> RegKey::TryReadString(std::wstring_view name) const {
    auto v = TryReadValue(name);
    if (!v) return std::nullopt;
    if (v->Type != REG_SZ && v->Type != REG_EXPAND_SZ)
        THROW_WIN32_ERROR(ERegistryException, ERROR_DATATYPE_MISMATCH, L"RegQueryValueExW",
                          L"Invalid data type for '" + std::wstring(name) + L"' in " + Describe());
    return v->AsText();
}

std::wstring RegKey::ReadString(std::wstring_view name, std::wstring_view defaultValue) const {
    auto s = TryReadString(name);
    return s ? *s : std::wstring(defaultValue);
}

// Size is in bytes, and the data is stored under the given type without a check that the two
// match.
void RegKey::WriteRaw(std::wstring_view name, DWORD type, const void* data, size_t size) const {
    std::wstring n(name);
    LONG rc = RegSetValueExW(FKey.get(), n.c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
    if (rc != ERROR_SUCCESS) THROW_REGISTRY(rc, "RegSetValueExW", FRoot, FPath);
}

void RegKey::WriteString(std::wstring_view name, std::wstring_view value) const {
    std::wstring v(value);
    // The registry stores just the bytes it is given, so the terminating NUL is counted in: "ab"
    // takes (2 + 1) * 2 = 6 bytes.
    WriteRaw(name, REG_SZ, v.c_str(), (v.size() + 1) * sizeof(wchar_t));
}

void RegKey::WriteExpandString(std::wstring_view name, std::wstring_view value) const {
    std::wstring v(value);
    // References such as %PATH% are stored as written; the type tells readers that they may be
    // expanded.
    WriteRaw(name, REG_EXPAND_SZ, v.c_str(), (v.size() + 1) * sizeof(wchar_t));
}

void RegKey::WriteDword(std::wstring_view name, DWORD value) const { WriteRaw(name, REG_DWORD, &value, sizeof value); }

void RegKey::WriteBinary(std::wstring_view name, const void* data, size_t size) const {
    WriteRaw(name, REG_BINARY, data, size);
}

void RegKey::WriteValue(const RegValue& value) const {
    // Wine's registry adds a terminating NUL to text data when the character just past the data is NUL; a
    // character other than NUL there keeps the data exactly as given, on Windows as well.
    std::vector<BYTE> padded(value.Data);
    // Two bytes of 0xFF form one character that is not NUL. The size passed below is that of the
    // original data, so the padding is not stored.
    padded.push_back(0xFF);
    padded.push_back(0xFF);
    WriteRaw(value.Name, value.Type, padded.data(), value.Data.size());
}

bool RegKey::DeleteValue(std::wstring_view name) const {
    std::wstring n(name);
    LONG rc = RegDeleteValueW(FKey.get(), n.c_str());
    if (rc == ERROR_FILE_NOT_FOUND) return false;
    if (rc != ERROR_SUCCESS) THROW_REGISTRY(rc, "RegDeleteValueW", FRoot, FPath);
    return true;
}
