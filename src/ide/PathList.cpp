#include "ide/PathList.h"

#include <unordered_set>
#include <vector>

#include "platform/FileSystem.h"
#include "rtl/Text.h"

namespace {
// The long form folded for comparison: two paths are the same exactly when these are equal.
std::wstring ComparisonKey(std::wstring_view Path) { return Text::UpperCaseOrdinal(LongPathForm(Path)); }
}  // namespace

std::wstring LongPathForm(std::wstring_view Path) {
    if (Path.empty()) return std::wstring(Path);
    const std::wstring text(Path);
    if (GetFileAttributesW(text.c_str()) == INVALID_FILE_ATTRIBUTES) return text;
    const std::wstring full = FileSystem::FullPathName(text);
    // Only an 8.3 name differs from its long name by more than letter case, and every 8.3 alias of a long name
    // holds a "~"; without one the system's long-name lookup (a folder read per segment) is not needed.
    if (full.find(L'~') == std::wstring::npos) return full;
    return FileSystem::LongPathName(full);
}

bool IsSamePath(std::wstring_view A, std::wstring_view B) {
    return Text::SameTextOrdinal(LongPathForm(A), LongPathForm(B));
}

std::wstring MergePathList(std::wstring_view List, std::wstring_view Path) {
    std::vector<std::wstring> items = Text::Split(List, L';');
    std::unordered_set<std::wstring> present;
    present.reserve(items.size() * 2);
    for (const auto& item : items) present.insert(ComparisonKey(item));
    for (auto& item : Text::Split(Path, L';')) {
        if (!present.insert(ComparisonKey(item)).second) continue;
        items.push_back(std::move(item));
    }
    return Text::Join(items, L";");
}
