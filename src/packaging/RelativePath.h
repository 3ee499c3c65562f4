// Relative paths between folders, used when a compiler cannot cope with long path lists.
#pragma once
#include <string>

// Destination as seen from the folder Origin. Both are normalised first ("." segments dropped, ".." removing the
// segment before it). Equal paths or an empty Destination give "."; an empty Origin gives Destination; a
// Destination on another drive is returned unchanged; a rooted Destination ("\x") gets Origin's drive.
std::wstring PathGetRelativePath(const std::wstring& Origin, const std::wstring& Destination);
