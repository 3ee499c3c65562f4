// Reads in the process's own registry view (no WOW64 view flag), for Windows' own keys such as the
// version key, whose values the 32-bit view of a 64-bit system may not carry. The IDE keys are read
// through RegKey (32-bit view) instead.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace RegistryNativeView {

// A REG_SZ / REG_EXPAND_SZ value (unexpanded), read with KEY_READ. nullopt when the key cannot be
// opened or the value is missing or of another type. Leading and trailing backslashes of path are ignored.
std::optional<std::wstring> TryReadString(HKEY root, std::wstring_view path, std::wstring_view name);

}  // namespace RegistryNativeView
