// Path lists: one text of items separated by ";", empty items kept, no trailing separator.
#pragma once
#include <string>
#include <string_view>

// The form two paths are compared in: the full long file name of an existing file or folder, else the
// text itself.
std::wstring LongPathForm(std::wstring_view Path);
// Whether two paths are the same: their long forms are equal with letter case ignored (ordinally, as the file
// system compares names).
bool IsSamePath(std::wstring_view A, std::wstring_view B);
// Appends each item of Path to List unless List (with the items appended so far) already holds the same path.
// An empty text counts as one empty item. Time grows with the lists' length, not with its square.
std::wstring MergePathList(std::wstring_view List, std::wstring_view Path);
