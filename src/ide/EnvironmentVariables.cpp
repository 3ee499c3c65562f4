#include "ide/EnvironmentVariables.h"

#include <set>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/ProcessEnvironment.h"
#include "rtl/Text.h"

namespace {
// Safety nets for references whose names are themselves built from variables ($($(X))), which the
// self-reference test below cannot follow.
constexpr int kMaxExpansionRounds = 1000;
constexpr size_t kMaxExpandedLength = 1u << 20;

// The parenthesis closing the one at text[open], skipping nested parentheses and text in single, double or
// back quotes; npos when it is never closed.
size_t FindClosingParenthesis(std::wstring_view text, size_t open) {
    int depth = 0;
    wchar_t quote = 0;
    for (size_t i = open; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == L'\'' || c == L'"' || c == L'`') {
            quote = c;
        } else if (c == L'(') {
            ++depth;
        } else if (c == L')' && --depth == 0) {
            return i;
        }
    }
    return std::wstring_view::npos;
}

// Names of every $(NAME) reference in text.
std::vector<std::wstring> ReferencedNames(std::wstring_view text) {
    std::vector<std::wstring> names;
    for (size_t start = text.find(L"$("); start != std::wstring_view::npos; start = text.find(L"$(", start + 1)) {
        size_t close = FindClosingParenthesis(text, start + 1);
        if (close != std::wstring_view::npos) names.emplace_back(text.substr(start + 2, close - start - 2));
    }
    return names;
}

// Whether the value of name refers back to name, directly or through other variables of the table.
bool RefersToItself(const std::wstring& name, const TStringList& table) {
    const std::wstring target = Text::UpperCaseAscii(name);
    std::set<std::wstring> seen;
    std::vector<std::wstring> pending = ReferencedNames(table.Values(name));
    while (!pending.empty()) {
        std::wstring next = Text::UpperCaseAscii(pending.back());
        pending.pop_back();
        if (next == target) return true;
        if (!seen.insert(next).second) continue;
        for (auto& n : ReferencedNames(table.Values(next))) pending.push_back(std::move(n));
    }
    return false;
}

}  // namespace

void AddProcessEnvironment(TStringList& Variables) {
    for (auto& entry : ProcessEnvironment::ExpandedEntries()) Variables.Add(std::move(entry));
}

std::wstring ExpandDollarVariables(std::wstring_view Value, const TStringList& Table) {
    std::wstring result(Value);
    for (int round = 0; round < kMaxExpansionRounds; ++round) {
        const size_t start = result.rfind(L"$(");
        if (start == std::wstring::npos) break;
        const size_t close = FindClosingParenthesis(result, start + 1);
        if (close == std::wstring::npos) break;
        const std::wstring name = result.substr(start + 2, close - start - 2);
        const std::wstring value = Table.Values(name);
        if (value.empty() || RefersToItself(name, Table)) break;
        std::wstring next = Text::ReplaceAll(result, result.substr(start, close - start + 1), value, true);
        if (next.size() > kMaxExpandedLength) break;
        result = std::move(next);
    }
    return result;
}

void ApplyRsVarsLine(std::wstring_view Line, TStringList& Variables) {
    const size_t n = Line.size();
    size_t i = 0;
    while (i < n && ((Line[i] >= 1 && Line[i] <= 32) || Line[i] == L'@')) ++i;
    const size_t wordStart = i;
    while (i < n && Line[i] > 32) ++i;
    if (i >= n || !Text::SameText(Line.substr(wordStart, i - wordStart), L"set")) return;

    while (i < n && Line[i] >= 1 && Line[i] <= 32) ++i;
    const size_t equals = Line.find(L'=', i);
    if (equals == std::wstring_view::npos || equals == i) return;
    const std::wstring name(Line.substr(i, equals - i));

    std::wstring value;
    for (size_t j = equals + 1; j < n;) {
        if (Line[j] != L'%') {
            value.push_back(Line[j++]);
            continue;
        }
        size_t close = Line.find(L'%', j + 1);
        if (close == std::wstring_view::npos) close = n;
        const std::wstring_view reference = Line.substr(j + 1, close - j - 1);
        // An empty reference ("%%") names no variable; the table's drive entries have empty names.
        if (!reference.empty()) value += Variables.Values(reference);
        j = close + 1;
    }

    Variables.SetValue(name, value);
    if (value.empty()) Variables.Add(name + L"=");
}

TStringList ReadTextFileLines(std::wstring_view FileName) {
    const std::string bytes = FileSystem::ReadAllBytes(FileName);
    const std::string_view v(bytes);
    std::wstring text;
    if (v.substr(0, 3) == "\xEF\xBB\xBF")
        text = Text::FromUtf8(v.substr(3));
    else if (v.substr(0, 2) == "\xFF\xFE")
        text = Text::FromUtf16Bytes(v.substr(2), false);
    else if (v.substr(0, 2) == "\xFE\xFF")
        text = Text::FromUtf16Bytes(v.substr(2), true);
    else
        text = Text::FromAnsi(v);
    TStringList lines;
    lines.SetText(text);
    return lines;
}
