// How the maker's packages are recognised in an IDE's configuration and on disk: by the name fragments of each
// product line, compared without regard to the case of ASCII letters. The removal of earlier installations
// purges what these fragments match; the diagnosis looks only at what they match.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "packaging/PackagingTypes.h"

namespace MakerPackageNames {

// The fixed fragment lists purged when the user asks for old files to be removed, in the order applied:
// 18 for the uniGUI line, 5 for the Cloud line, none for None.
const std::vector<std::wstring>& OldInstallationFragments(TTipoInstalacao kind);
// The product line's own fragment: "UniTarvex", "CloudTarvex", or empty for None.
std::wstring ProductFragment(TTipoInstalacao kind);
// Every fragment that marks a package of the line: its fixed list and its own fragment. For None, those of
// both lines (a product folder without its config.ini still holds one of them).
std::vector<std::wstring> RecognisedFragments(TTipoInstalacao kind);

// Whether text contains the fragment, ASCII letter case ignored. The empty fragment matches nothing.
bool ContainsFragment(std::wstring_view text, std::wstring_view fragment);
// Whether text contains any of the fragments.
bool ContainsAnyFragment(std::wstring_view text, const std::vector<std::wstring>& fragments);

}  // namespace MakerPackageNames
