#include "wizard/SupportArchive.h"

#include "doctor/Diagnosis.h"
#include "doctor/DoctorReport.h"
#include "install/LogFileName.h"
#include "platform/Cabinet.h"
#include "platform/FileSystem.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "wizard/InstallationListing.h"

namespace {

const wchar_t kSupportExtension[] = L".support.cab";

// Every file below folder, named from base ("Log\..."), folders in name order; support archives left out.
void Collect(const std::wstring& folder, const std::wstring& name, std::vector<Cabinet::TEntry>& entries) {
    for (const FileSystem::DirEntry& found : FileSystem::ListEntries(folder + L"\\*")) {
        if (found.Name == L"." || found.Name == L"..") continue;
        const std::wstring path = folder + L"\\" + found.Name;
        if (found.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;  // a link leads out of the Log folder
        if (found.Attributes & FILE_ATTRIBUTE_DIRECTORY)
            Collect(path, name + L"\\" + found.Name, entries);
        else if (!Text::EndsWithNoCase(found.Name, kSupportExtension))
            entries.push_back({name + L"\\" + found.Name, path});
    }
}

// A file of the archive's own, removed when the archive is done whatever way.
class TScratchFile {
public:
    TScratchFile(std::wstring path, const std::string& bytes) : FPath(std::move(path)) {
        FileSystem::WriteAllBytes(FPath, bytes);
    }
    ~TScratchFile() { DeleteFileW(FPath.c_str()); }
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;
    const std::wstring& Path() const { return FPath; }

private:
    std::wstring FPath;
};

}  // namespace

TSupportArchive WriteSupportArchive(TBorRADToolInstallations& Installations, TTipoInstalacao Kind,
                                    const std::wstring& RootFolder) {
    const std::wstring root = Text::IncludeTrailingPathDelimiter(RootFolder);
    const std::wstring logFolder = root + L"Log";
    if (!FileSystem::ForceDirectories(logFolder))
        RAISE(Exception, L"The folder \"" + logFolder + L"\" cannot be created.");
    const std::wstring stamp = LogFileName(DateTime::Now());
    const std::wstring stem = logFolder + L"\\" + stamp.substr(0, stamp.size() - 4);  // without ".log"

    // The diagnosis now, as /DOCTOR reports it (the report stays in the Log folder as its own does).
    const std::vector<TDoctorFinding> findings = TDiagnosis::Run(Installations, {Kind, root});
    const std::wstring report = DoctorReportFileFor(stem + L".log");
    WriteDoctorReport(report, DoctorReportHeading(root), findings);

    std::vector<Cabinet::TEntry> entries;
    Collect(logFolder, L"Log", entries);
    entries.push_back({L"doctor.txt", report});
    const TScratchFile list(stem + L".list.tmp",
                            Text::ToUtf8(Text::Join(InstallationListing(Installations), L"\r\n") + L"\r\n"));
    entries.push_back({L"list.txt", list.Path()});

    const std::wstring cab = stem + kSupportExtension;
    Cabinet::Write(cab, entries);
    return {cab, entries.size()};
}
