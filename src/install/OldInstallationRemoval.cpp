#include "install/OldInstallationRemoval.h"

#include "rtl/DelimitedText.h"
#include "rtl/Text.h"

namespace OldInstallationRemoval {

const std::vector<std::wstring>& OldInstallationFragments(TTipoInstalacao kind) {
    static const std::vector<std::wstring> uniGui{
        L"TUniTarvex", L"TUniQZ",    L"QZGraphPanel", L"QZNumPad",   L"QZPickList",     L"QZPressKey",
        L"QZTalkBox",  L"QZHueDial", L"QZTextField",  L"QZAlertPop", L"QZWidgetKit",    L"QZGeoView",
        L"QZPatternField", L"QZDropKey", L"QZSwitch", L"QZChooser",  L"QZSkin",         L"QZNotice"};
    static const std::vector<std::wstring> cloud{L"TCloudTarvex", L"QZPayGate", L"QZTaxId", L"QZCoreLib",
                                                 L"QZLookups"};
    static const std::vector<std::wstring> none;
    switch (kind) {
        case TTipoInstalacao::UniGui: return uniGui;
        case TTipoInstalacao::Cloud: return cloud;
        default: return none;
    }
}

std::wstring ProductFragment(TTipoInstalacao kind) {
    switch (kind) {
        case TTipoInstalacao::UniGui: return L"UniTarvex";
        case TTipoInstalacao::Cloud: return L"CloudTarvex";
        default: return {};
    }
}

bool ContainsFragment(std::wstring_view text, std::wstring_view fragment) {
    if (fragment.empty()) return false;
    return Text::UpperCaseAscii(text).find(Text::UpperCaseAscii(fragment)) != std::wstring::npos;
}

bool ContainsAnyFragment(std::wstring_view text, const std::vector<std::wstring>& fragments) {
    for (const auto& fragment : fragments)
        if (ContainsFragment(text, fragment)) return true;
    return false;
}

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
