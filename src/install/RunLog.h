// The run's log files: plain text in the system's ANSI code page (characters it lacks become its replacement
// character, never a look-alike), every line ended by CR LF, appended one line per call.
#pragma once
#include <string>

// Appends the line to the log file, creating the file and its folder when missing; raises when it cannot.
void AppendToRunLog(const std::wstring& LogFile, const std::wstring& Line);
