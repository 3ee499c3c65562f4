// The running process's environment block.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ProcessEnvironment {

// Every NAME=VALUE entry of the environment block in block order, the drive entries ("=C:=C:\...")
// included. Throws Win32Error when the block cannot be read.
std::vector<std::wstring> Entries();
// The same entries, each passed through %NAME% expansion (the drive entries come back as they are).
std::vector<std::wstring> ExpandedEntries();
// The text with %NAME% references replaced by the process's variables (the system's expansion).
std::wstring ExpandVariables(std::wstring_view text);

}  // namespace ProcessEnvironment
