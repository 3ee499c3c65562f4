// Names of the version subkeys under an IDE vendor key, such as "20.0".
#pragma once
#include <string_view>

namespace IdeVersionKey {

// True for a non-empty name made only of decimal digits and full stops.
bool IsVersionKeyName(std::wstring_view name);

// The version number of a key name read as a decimal number with the full stop as separator: the number
// when it is whole ("20.0" -> 20, "7" -> 7, "20." -> 20), else 0 ("5.5", "1.2.3", ".", a number past 32 bits).
int WholeVersionNumber(std::wstring_view name);

}  // namespace IdeVersionKey
