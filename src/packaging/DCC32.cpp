/*
 * Turns the option list of the Delphi compiler into command-line arguments and runs it. The
 * defaults put the library folders into the list, and callers or the before handler may change it
 * until the launch. Execute then sorts each entry into path list or plain option, quotes the path
 * lists afresh and places everything after the caller's command line.
 */
#include "packaging/DCC32.h"

#include "packaging/QuotedText.h"
#include "packaging/RelativePath.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

TDCC32::TDCC32(std::wstring ABinDirectory, bool ALongPathBug, float ADCCVersion, TCompilerSettingsFormat ACompilerSettingsFormat,
               bool ASupportsNoConfig, bool ASupportsPlatform, std::wstring ADCPSearchPath, std::wstring ALibrarySearchPath,
               std::wstring ALibraryDebugSearchPath, std::wstring ACppSearchPath)
    : TBorlandCommandLineTool(std::move(ABinDirectory), ALongPathBug, ACompilerSettingsFormat),
      FDCPSearchPath(std::move(ADCPSearchPath)),
      FLibrarySearchPath(std::move(ALibrarySearchPath)),
      FLibraryDebugSearchPath(std::move(ALibraryDebugSearchPath)),
      FCppSearchPath(std::move(ACppSearchPath)),
      FSupportsNoConfig(ASupportsNoConfig),
      FSupportsPlatform(ASupportsPlatform),
      FDCCVersion(ADCCVersion) {
    // A virtual call in a constructor binds to this class's version, and it reads the members
    // initialized above.
    SetDefaultOptions(false);
}

void TDCC32::SetDefaultOptions(bool ADebug) {
    Options().Clear();
    if (FSupportsNoConfig) Options().Add(L"--no-config");
    // The debug folder is added ahead of the library folder so that its units are found first.
    if (ADebug) AddPathOption(L"U", FLibraryDebugSearchPath);
    AddPathOption(L"U", FLibrarySearchPath);
    if (!FCppSearchPath.empty()) {
        AddPathOption(L"U", FCppSearchPath);
        Options().Add(L"-LUrtl");
    }
}

bool TDCC32::ClassifyPathOption(const std::wstring& S, int& PrefixLength) const {
    if (S.size() < 2 || S[0] != L'-') return false;
    auto upper = [](wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; };
    const wchar_t c2 = upper(S[1]);
    // A bare -L leaves c3 at zero and so is not taken as a path option.
    const wchar_t c3 = S.size() > 2 ? upper(S[2]) : L'\0';
    switch (c2) {
        case L'E':
        case L'I':
        case L'O':
        case L'R':
        case L'U':
            PrefixLength = 2;
            return true;
        case L'L':
            if (c3 != L'E' && c3 != L'N') return false;
            PrefixLength = 3;
            return true;
        case L'N':
            // The character after -N may belong to the option or begin the folder name, and the
            // compiler version decides for S, U and X. For example, -NUlib has prefix 3 at version
            // 24, with folder lib, but prefix 2 at version 23, with folder Ulib.
            if (S.size() == 2)
                PrefixLength = 2;  // a bare -N: the old unit output option with an empty list
            else if ((c3 >= L'0' && c3 <= L'9') || c3 == L'B' || c3 == L'H' || c3 == L'O')
                PrefixLength = 3;
            else if (c3 == L'S')
                PrefixLength = FDCCVersion >= 23.0f ? 3 : 2;
            else if (c3 == L'U' || c3 == L'X')
                PrefixLength = FDCCVersion >= 24.0f ? 3 : 2;
            else
                PrefixLength = 2;
            return true;
        default:
            return false;
    }
}

bool TDCC32::Execute(const std::wstring& CommandLine) {
    // The handler may replace the options, so they are read only after it ran.
    DoBeforeExecute();
    ClearOutput();
    std::wstring arguments;
    const std::wstring currentFolder = FileSystem::ShortPathName(FileSystem::CurrentDirectory());
    for (const auto& S : Options()) {
        int prefix = 0;
        if (ClassifyPathOption(S, prefix)) {
            // AddPathOption has already quoted the list, so the quotes come off before the split
            // and go back on around the joined result.
            std::vector<std::wstring> pieces = Text::Split(RemoveOuterQuotes(std::wstring_view(S).substr(prefix)), L';');
            if (LongPathBug())
                for (auto& piece : pieces) piece = PathGetRelativePath(currentFolder, FileSystem::FullPathName(piece));
            arguments += L" " + S.substr(0, prefix) + L"\"" + Text::Join(pieces, L";") + L"\"";
        } else {
            arguments += L" " + S;
        }
    }
    const bool result = LaunchTool(CommandLine + arguments);
    DoAfterExecute();
    return result;
}
