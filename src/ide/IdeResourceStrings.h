// Texts of the IDE's own user interface, in the language the IDE runs in.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Looks up English texts in the string tables of the IDE module ModuleBase with the extension ".bpl" (such
// as "...\Bin\coreide90." -> "...\Bin\coreide90.bpl") and returns them as its language companion (ModuleBase
// followed by the thread locale's three-letter language abbreviation, else its first two letters) holds
// them. Without a language companion the English texts are returned unchanged; a text the English module
// does not hold stays English; an identifier the companion lacks gives an empty text.
std::vector<std::wstring> LookUpIdeResourceStrings(std::wstring_view ModuleBase, const std::vector<std::wstring>& Texts);
