// The diagnosis as lines and as the report file Log\<stamp>.doctor.txt: one finding per line, its fields
// separated by a tab, as /LIST prints the IDEs: the version tag, the platform (the IDE whose lists hold the entry,
// or the platform of a path list), the finding's code, where, what, whether it has a fix ("fix" or "advice"),
// the Portuguese message and the English one.
#pragma once
#include <string>
#include <vector>

#include "doctor/DoctorFinding.h"

std::wstring DoctorReportLine(const TDoctorFinding& Finding);
std::vector<std::wstring> DoctorReportLines(const std::vector<TDoctorFinding>& Findings);

// The report file's name for a log stamp's name: Log\<stamp>.doctor.txt beside Log\<stamp>.log.
std::wstring DoctorReportFileFor(const std::wstring& LogFile);
// The report's first line: the program's version, the time and the root folder.
std::wstring DoctorReportHeading(const std::wstring& RootFolder);
// Writes the report (UTF-8 with a byte-order mark, CR LF): a first line "# " with the product, the time and the
// root folder, then one line per finding. Replaces the file in one step.
void WriteDoctorReport(const std::wstring& FileName, const std::wstring& Heading,
                       const std::vector<TDoctorFinding>& Findings);
