/*
 * Reads one text value without a WOW64 view flag, reporting every failed call as nullopt instead
 * of throwing, unlike RegKey. The value is read straight into a buffer that grows until it fits.
 */
#include "platform/RegistryNativeView.h"

#include <vector>

#include "platform/UniqueHandle.h"

namespace RegistryNativeView {

std::optional<std::wstring> TryReadString(HKEY root, std::wstring_view path, std::wstring_view name) {
    while (!path.empty() && path.front() == L'\\') path.remove_prefix(1);
    while (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
    const std::wstring keyPath(path), valueName(name);
    unique_hkey key;
    if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return std::nullopt;
    std::vector<BYTE> data(256);
    for (;;) {
        DWORD type = REG_NONE, size = static_cast<DWORD>(data.size());
        const LSTATUS rc = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, data.data(), &size);
        if (rc == ERROR_MORE_DATA) {
            // After ERROR_MORE_DATA size holds the bytes needed, so 600 gives a buffer of 602. The
            // loop asks again because the value may have changed since.
            data.resize(size + sizeof(wchar_t));
            continue;
        }
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
        std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return text;
    }
}

}  // namespace RegistryNativeView
