/*
 * Fills a NAME=VALUE table from the process environment and from batch file lines.
 * ReadTextFileLines decodes a file into lines, and ApplyRsVarsLine applies one line at a time, so
 * lines must be applied in file order: a line's references see what earlier lines set.
 */
#include "ide/EnvironmentVariables.h"

#include "platform/FileSystem.h"
#include "platform/ProcessEnvironment.h"
#include "rtl/Text.h"

void AddProcessEnvironment(TStringList& Variables) {
    for (auto& entry : ProcessEnvironment::ExpandedEntries()) Variables.Add(std::move(entry));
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
    // A line without "=" or with nothing before it names no variable.
    if (equals == std::wstring_view::npos || equals == i) return;
    const std::wstring name(Line.substr(i, equals - i));

    std::wstring value;
    for (size_t j = equals + 1; j < n;) {
        if (Line[j] != L'%') {
            value.push_back(Line[j++]);
            continue;
        }
        size_t close = Line.find(L'%', j + 1);
        // An unclosed "%" takes the rest of the line as its name; j then passes n and the loop
        // ends.
        if (close == std::wstring_view::npos) close = n;
        const std::wstring_view reference = Line.substr(j + 1, close - j - 1);
        // An empty reference ("%%") names no variable; the table's drive entries have empty names.
        if (!reference.empty()) value += Variables.Values(reference);
        j = close + 1;
    }

    // Set only after the value is built, so "set PATH=x;%PATH%" still reads the old PATH.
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
