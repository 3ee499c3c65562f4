#include "ide/PathList.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/FileSystem.h"
#include "rtl/Text.h"

namespace {
// The long form folded for comparison: two paths are the same exactly when these are equal.
std::wstring ComparisonKey(std::wstring_view Path) { return Text::UpperCaseOrdinal(LongPathForm(Path)); }

// The most characters a path the system can name may have; a longer text names nothing, and some systems (Wine)
// take time that grows with the square of its length to find that out.
constexpr size_t kLongestPath = 32767;
}  // namespace

std::wstring LongPathForm(std::wstring_view Path) {
    if (Path.empty() || Path.size() > kLongestPath) return std::wstring(Path);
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
    // Each distinct text asks the file system once, however often it stands in the lists.
    std::unordered_map<std::wstring, std::wstring> keys;
    auto key = [&keys](const std::wstring& item) -> const std::wstring& {
        auto found = keys.find(item);
        if (found == keys.end()) found = keys.emplace(item, ComparisonKey(item)).first;
        return found->second;
    };
    std::unordered_set<std::wstring> present;
    present.reserve(items.size() * 2);
    for (const auto& item : items) present.insert(key(item));
    for (auto& item : Text::Split(Path, L';')) {
        if (!present.insert(key(item)).second) continue;
        items.push_back(std::move(item));
    }
    return Text::Join(items, L";");
}
