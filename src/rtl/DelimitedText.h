// Delimited lists with quoting, as the IDE's path lists may hold them: split at one delimiter only,
// blanks and empty entries kept, an entry may be written inside double quotes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Text {

// Splits at `delimiter` alone. Blanks stay part of the entries; two delimiters in a row, or one at the
// end, give an empty entry; an empty text gives no entry. An entry that starts with `quote` and has a
// closing one is read up to it with the quotes dropped and doubled quotes made single (text after the
// closing quote, up to the next delimiter, is kept after it); an entry whose quote is never closed is
// read as plain text up to the next delimiter.
std::vector<std::wstring> SplitQuoted(std::wstring_view text, wchar_t delimiter = L';', wchar_t quote = L'"');
// Joins with `delimiter`; an entry holding the delimiter or the quote is written inside quotes with its
// quotes doubled, so SplitQuoted gives the entries back. Entries without either come out unchanged.
std::wstring JoinQuoted(const std::vector<std::wstring>& items, wchar_t delimiter = L';', wchar_t quote = L'"');

}  // namespace Text
