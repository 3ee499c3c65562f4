#include "packaging/MakerPackageNames.h"

#include "rtl/Text.h"

namespace MakerPackageNames {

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

std::vector<std::wstring> RecognisedFragments(TTipoInstalacao kind) {
    if (kind == TTipoInstalacao::None) {
        std::vector<std::wstring> both = RecognisedFragments(TTipoInstalacao::UniGui);
        for (auto& fragment : RecognisedFragments(TTipoInstalacao::Cloud)) both.push_back(std::move(fragment));
        return both;
    }
    std::vector<std::wstring> fragments = OldInstallationFragments(kind);
    fragments.push_back(ProductFragment(kind));
    return fragments;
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

}  // namespace MakerPackageNames
