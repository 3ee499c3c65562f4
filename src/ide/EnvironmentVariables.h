// The routines behind an installation's environment table: the process environment as a table, $(NAME)
// expansion against a table, and the lines of the IDE's rsvars.bat.
#pragma once
#include <string>
#include <string_view>

#include "ide/DollarVariableExpansion.h"
#include "rtl/StringList.h"

// Appends one NAME=VALUE entry per entry of the process's environment block, %NAME% references expanded.
void AddProcessEnvironment(TStringList& Variables);

// Applies one line of rsvars.bat to Variables: "set NAME=VALUE" (letter case, leading blanks and at signs
// ignored) sets NAME, with %NAME% references taken from Variables; "set NAME=" leaves the entry "NAME=".
// Every other line is ignored.
void ApplyRsVarsLine(std::wstring_view Line, TStringList& Variables);

// The lines of a text file: UTF-8 or UTF-16 when it starts with a byte-order mark, else the ANSI code page.
// A file that cannot be read throws Win32Error naming it.
TStringList ReadTextFileLines(std::wstring_view FileName);
