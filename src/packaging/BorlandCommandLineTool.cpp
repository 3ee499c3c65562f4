#include "packaging/BorlandCommandLineTool.h"

#include "packaging/PackagingErrors.h"
#include "platform/FileSystem.h"
#include "platform/ProcessRunner.h"
#include "rtl/Text.h"

TBorlandCommandLineTool::TBorlandCommandLineTool(std::wstring ABinDirectory, bool ALongPathBug,
                                                 TCompilerSettingsFormat ACompilerSettingsFormat)
    : FBinDirectory(std::move(ABinDirectory)), FCompilerSettingsFormat(ACompilerSettingsFormat), FLongPathBug(ALongPathBug) {}

std::wstring TBorlandCommandLineTool::GetExeName() const { RAISE(EAbstractError); }

std::wstring TBorlandCommandLineTool::GetOutput() const {
    if (FOutputCallback)
        RAISE(ECommandLineToolError, Text::Format(L"%ls: Output invalid, when OutputCallback assigned.", GetExeName().c_str()));
    return FOutput;
}

void TBorlandCommandLineTool::AddPathOption(const std::wstring& Option, const std::wstring& Path) {
    std::wstring paths = Path;
    if (!paths.empty() && paths.back() == L'\\') paths.pop_back();
    if (FLongPathBug) {
        std::vector<std::wstring> pieces = Text::Split(paths, L';');
        for (auto& piece : pieces) piece = FileSystem::ShortPathName(piece);
        paths = Text::Join(pieces, L";");
    }
    std::wstring entry = L"-" + Option + L"\"" + paths + L"\"";
    // The finished entry is compared, option letters included, so one path can stand under both -I
    // and -R.
    for (const auto& existing : FOptions)
        if (Text::SameTextOrdinal(existing, entry)) return;
    FOptions.Add(std::move(entry));
}

bool TBorlandCommandLineTool::Execute(const std::wstring& CommandLine) {
    DoBeforeExecute();
    bool result = LaunchTool(CommandLine);
    // Not reached when the launch throws, so the after handler cannot be relied on for cleanup.
    DoAfterExecute();
    return result;
}

std::wstring TBorlandCommandLineTool::GetFileName() const {
    std::wstring name = FBinDirectory + GetExeName();
    if (name.find(L' ') == std::wstring::npos) return name;
    return L"\"" + Text::ReplaceAll(name, L"\"", L"\"\"") + L"\"";
}

bool TBorlandCommandLineTool::LaunchTool(const std::wstring& CommandLine) {
    const std::wstring launchText = GetFileName() + L" " + CommandLine;
    if (FOutputCallback) {
        // A copy: the callback may replace the tool's callback while the child runs.
        TTextHandler callback = FOutputCallback;
        callback(launchText);
        return ProcessRunner::Run(launchText, callback).Succeeded();
    }
    ProcessRunner::TProcessResult result = ProcessRunner::Run(launchText);
    // Appended, so repeated runs accumulate until ClearOutput is called.
    FOutput += result.Output;
    return result.Succeeded();
}

void TBorlandCommandLineTool::WriteOutputLine(const std::wstring& line) {
    if (FOutputCallback) {
        TTextHandler callback = FOutputCallback;
        callback(line);
    } else {
        FOutput += line + L"\r\n";
    }
}

void TBorlandCommandLineTool::DoBeforeExecute() {
    if (FOnBeforeExecute) FOnBeforeExecute(*this);
}

void TBorlandCommandLineTool::DoAfterExecute() {
    if (FOnAfterExecute) FOnAfterExecute(*this);
}
