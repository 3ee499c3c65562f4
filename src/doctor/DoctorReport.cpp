/*
 * Renders findings as tab-separated lines and writes them below a heading line to a text file.
 * DoctorReportLine alone fixes the column order, and the free texts pass through Field so that one
 * finding stays on one line.
 */
#include "doctor/DoctorReport.h"

#include "common/QZSistema.h"
#include "ide/InstallationSnapshot.h"
#include "platform/AtomicFile.h"
#include "rtl/Text.h"

namespace {
// A field never holds a tab or a line break, which would split the line.
std::wstring Field(const std::wstring& text) {
    std::wstring s = text;
    // Replaced one for one, so the CR LF pairs in a message each become two spaces.
    for (wchar_t& c : s)
        if (c == L'\t' || c == L'\r' || c == L'\n') c = L' ';
    return s;
}
}  // namespace

// Eight columns. Platform, code and the fix word skip Field because they come from fixed words
// without tabs or breaks.
std::wstring DoctorReportLine(const TDoctorFinding& f) {
    return Field(f.IdeTag) + L"\t" + FindingPlatformName(f.Platform) + L"\t" + f.Code() + L"\t" + Field(f.Where) + L"\t" +
           Field(f.Subject) + L"\t" + (f.Fixable() ? L"fix" : L"advice") + L"\t" + Field(f.TextPt) + L"\t" + Field(f.TextEn);
}

std::vector<std::wstring> DoctorReportLines(const std::vector<TDoctorFinding>& Findings) {
    std::vector<std::wstring> lines;
    for (const TDoctorFinding& f : Findings) lines.push_back(DoctorReportLine(f));
    return lines;
}

std::wstring DoctorReportFileFor(const std::wstring& LogFile) {
    std::wstring base = LogFile;
    // "Log\A.log" becomes "Log\A.doctor.txt"; a name without that ending is kept whole and
    // extended.
    if (Text::EndsWithNoCase(base, L".log")) base.resize(base.size() - 4);
    return base + L".doctor.txt";
}

std::wstring DoctorReportHeading(const std::wstring& RootFolder) {
    return L"QZInstaller " + TSistema::GetVersao() + L" diagnosis, " + SnapshotLocalTime() + L", root folder " + RootFolder;
}

void WriteDoctorReport(const std::wstring& FileName, const std::wstring& Heading,
                       const std::vector<TDoctorFinding>& Findings) {
    // The heading is written even when there are no findings.
    std::wstring text = L"# " + Field(Heading) + L"\r\n";
    for (const std::wstring& line : DoctorReportLines(Findings)) text += line + L"\r\n";
    AtomicFile::WriteContents(FileName, "\xEF\xBB\xBF" + Text::ToUtf8(text));
}
