#include "install/OldInstallationRemoval.h"

#include "rtl/DelimitedText.h"
#include "rtl/Text.h"

namespace OldInstallationRemoval {

std::wstring RemoveFromPathList(const std::wstring& rawList, std::wstring_view fragment) {
    return RemoveFromPathList(rawList, std::vector<std::wstring>{std::wstring(fragment)});
}

std::wstring RemoveFromPathList(const std::wstring& rawList, const std::vector<std::wstring>& fragments) {
    // One pass that keeps the other entries (erasing each match in place would move the rest every time).
    std::vector<std::wstring> kept;
    for (auto& entry : Text::SplitQuoted(rawList))
        if (!ContainsAnyFragment(entry, fragments)) kept.push_back(std::move(entry));
    return Text::JoinQuoted(kept);
}

}  // namespace OldInstallationRemoval
