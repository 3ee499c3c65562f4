#include "ide/PathList.h"

#include <vector>

#include "platform/FileSystem.h"
#include "rtl/Text.h"

std::wstring LongPathForm(std::wstring_view Path) {
    if (Path.empty() || (!FileSystem::FileExists(Path) && !FileSystem::DirectoryExists(Path))) return std::wstring(Path);
    return FileSystem::LongPathName(FileSystem::FullPathName(Path));
}

bool IsSamePath(std::wstring_view A, std::wstring_view B) {
    return Text::AnsiSameText(LongPathForm(A), LongPathForm(B));
}

std::wstring MergePathList(std::wstring_view List, std::wstring_view Path) {
    std::vector<std::wstring> items = Text::Split(List, L';');
    std::vector<std::wstring> forms;
    forms.reserve(items.size());
    for (const auto& item : items) forms.push_back(LongPathForm(item));
    for (const auto& item : Text::Split(Path, L';')) {
        const std::wstring form = LongPathForm(item);
        bool present = false;
        for (const auto& f : forms)
            if (Text::AnsiSameText(f, form)) {
                present = true;
                break;
            }
        if (present) continue;
        items.push_back(item);
        forms.push_back(form);
    }
    return Text::Join(items, L";");
}
