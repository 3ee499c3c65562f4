// What only a program running under Wine can ask of its Unix host. Every routine here does nothing on Windows, so
// code that falls back on them cannot change what Windows does.
#pragma once
#include <string>
#include <string_view>

namespace WineHost {

// Whether the program runs under Wine (its ntdll names the Wine version).
bool Running();

// Removes a Unix symbolic link that Wine shows as a folder (a reparse point without a tag): Wine itself cannot
// remove such a link, neither RemoveDirectoryW nor DeleteFileW. The link goes, never what it points to (the
// system's unlink program removes no folder). Returns whether the link is gone; false on Windows.
bool RemoveUnixLink(std::wstring_view path);

}  // namespace WineHost
