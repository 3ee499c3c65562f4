// Full paths in the one form the file system gives them, so that "lies inside folder X" can be told from the text:
// a drive ("C:\...") or a share ("\\server\share\...") followed by plain names, with no "." or ".." segment,
// no doubled separator, no "\\?\", "\\.\" or device form, no NUL, no stream (":"), no wildcard, and no name
// that Windows would read as another (a trailing dot or blank, a device name such as NUL or COM1).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace CanonicalPath {

// Why path is not a full path in canonical form (a sentence without a full stop); nothing when it is.
std::optional<std::wstring> Refusal(std::wstring_view path);
inline bool IsCanonical(std::wstring_view path) { return !Refusal(path); }

// The canonical form of a folder or file the user names: "\\?\C:\x" becomes "C:\x" and "\\?\UNC\s\sh" becomes
// "\\s\sh", a relative path is taken from the current folder, "." and ".." are resolved, "/" becomes "\" and a
// trailing separator goes. Nothing when no canonical form exists (a device, a NUL, a stream, a drive or share
// given without a folder is kept: "C:\" and "\\s\sh" are canonical too).
std::optional<std::wstring> Of(std::wstring_view path);

// Whether path is folder or lies below it, letter case ignored; both canonical.
bool IsWithin(std::wstring_view path, std::wstring_view folder);
// Whether path lies strictly below folder.
bool IsBelow(std::wstring_view path, std::wstring_view folder);

}  // namespace CanonicalPath
