/*
 * Splits delimited text into entries and joins entries back, with quotes protecting delimiters
 * inside an entry. Both functions rely on the same convention, a quote inside quotes being
 * doubled, so a change to one must be matched in the other.
 */
#include "rtl/DelimitedText.h"

namespace Text {

std::vector<std::wstring> SplitQuoted(std::wstring_view text, wchar_t delimiter, wchar_t quote) {
    std::vector<std::wstring> items;
    if (text.empty()) return items;
    const size_t n = text.size();
    size_t start = 0;
    for (;;) {
        std::wstring item;
        size_t i = start;
        if (i < n && text[i] == quote) {
            std::wstring quoted;
            size_t j = i + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] == quote) {
                    // A doubled quote is data and scanning goes on; a single one closes the entry.
                    if (j + 1 < n && text[j + 1] == quote) {
                        quoted += quote;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                quoted += text[j++];
            }
            // Without a closing quote i still stands at the opening one, so the plain loop below
            // rereads the entry, quote included.
            if (closed) {
                item = std::move(quoted);
                i = j;
            }
        }
        while (i < n && text[i] != delimiter) item += text[i++];
        items.push_back(std::move(item));
        if (i >= n) break;
        // For "a;" start becomes 2, equal to n, and the next round adds the empty entry before
        // leaving.
        start = i + 1;  // past the delimiter; a delimiter at the very end leaves one empty entry to add
    }
    return items;
}

std::wstring JoinQuoted(const std::vector<std::wstring>& items, wchar_t delimiter, wchar_t quote) {
    std::wstring result;
    for (size_t k = 0; k < items.size(); ++k) {
        if (k) result += delimiter;
        const std::wstring& item = items[k];
        if (item.find(delimiter) == std::wstring::npos && item.find(quote) == std::wstring::npos) {
            result += item;
            continue;
        }
        result += quote;
        for (wchar_t c : item) {
            if (c == quote) result += quote;
            result += c;
        }
        result += quote;
    }
    return result;
}

}  // namespace Text
