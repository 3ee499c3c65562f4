// The command-line tools of an IDE installation: the common base and the tools that are only launched as they are.
#pragma once
#include <functional>
#include <string>

#include "packaging/PackagingTypes.h"
#include "rtl/StringList.h"

class TBorlandCommandLineTool;

// Called with the tool right before and right after it runs.
using TBorlandCommandLineToolEvent = std::function<void(TBorlandCommandLineTool& Sender)>;

// What the IDE layer and the wizard see of a tool.
class ICommandLineTool {
public:
    virtual ~ICommandLineTool() = default;
    virtual std::wstring GetExeName() const = 0;
    virtual TStringList& GetOptions() = 0;
    virtual std::wstring GetOutput() const = 0;
    virtual const TTextHandler& GetOutputCallback() const = 0;
    virtual void AddPathOption(const std::wstring& Option, const std::wstring& Path) = 0;
    [[nodiscard]] virtual bool Execute(const std::wstring& CommandLine) = 0;
    virtual void SetOutputCallback(TTextHandler CallbackMethod) = 0;
};

class TBorlandCommandLineTool : public ICommandLineTool {
public:
    TBorlandCommandLineTool(std::wstring ABinDirectory, bool ALongPathBug, TCompilerSettingsFormat ACompilerSettingsFormat);
    TBorlandCommandLineTool(const TBorlandCommandLineTool&) = delete;
    TBorlandCommandLineTool& operator=(const TBorlandCommandLineTool&) = delete;

    // The executable's file name; the base class has none and raises EAbstractError.
    std::wstring GetExeName() const override;
    TStringList& GetOptions() override { return FOptions; }
    // Collected output of the runs without callback; raises ECommandLineToolError when a callback is set.
    std::wstring GetOutput() const override;
    const TTextHandler& GetOutputCallback() const override { return FOutputCallback; }
    // Adds -<Option>"<Path>" (one trailing backslash removed, 8.3 forms with LongPathBug) unless already present.
    void AddPathOption(const std::wstring& Option, const std::wstring& Path) override;
    // Runs the tool with CommandLine after its executable; true when it started and ended with exit code 0.
    [[nodiscard]] bool Execute(const std::wstring& CommandLine) override;
    void SetOutputCallback(TTextHandler CallbackMethod) override { FOutputCallback = std::move(CallbackMethod); }

    // The executable's full path as it goes on a command line (quoted when it holds a blank).
    std::wstring GetFileName() const;

    const std::wstring& BinDirectory() const { return FBinDirectory; }
    void SetBinDirectory(std::wstring Value) { FBinDirectory = std::move(Value); }
    TCompilerSettingsFormat CompilerSettingsFormat() const { return FCompilerSettingsFormat; }
    void SetCompilerSettingsFormat(TCompilerSettingsFormat Value) { FCompilerSettingsFormat = Value; }
    std::wstring ExeName() const { return GetExeName(); }
    bool LongPathBug() const { return FLongPathBug; }
    void SetLongPathBug(bool Value) { FLongPathBug = Value; }
    TStringList& Options() { return FOptions; }
    const TTextHandler& OutputCallback() const { return FOutputCallback; }
    std::wstring Output() const { return GetOutput(); }
    std::wstring FileName() const { return GetFileName(); }
    const TBorlandCommandLineToolEvent& OnAfterExecute() const { return FOnAfterExecute; }
    void SetOnAfterExecute(TBorlandCommandLineToolEvent Handler) { FOnAfterExecute = std::move(Handler); }
    const TBorlandCommandLineToolEvent& OnBeforeExecute() const { return FOnBeforeExecute; }
    void SetOnBeforeExecute(TBorlandCommandLineToolEvent Handler) { FOnBeforeExecute = std::move(Handler); }

protected:
    // Runs GetFileName + " " + CommandLine as a hidden child process; with a callback the callback gets the launch
    // text first and then every output line, else the output is appended to Output.
    [[nodiscard]] bool LaunchTool(const std::wstring& CommandLine);
    void DoBeforeExecute();
    void DoAfterExecute();
    void ClearOutput() { FOutput.clear(); }
    // One line of the tool's own (not the child's): to the callback when there is one, else onto Output.
    void WriteOutputLine(const std::wstring& line);

private:
    std::wstring FBinDirectory;
    TCompilerSettingsFormat FCompilerSettingsFormat;
    bool FLongPathBug;
    TStringList FOptions;
    TTextHandler FOutputCallback;
    std::wstring FOutput;
    TBorlandCommandLineToolEvent FOnAfterExecute;
    TBorlandCommandLineToolEvent FOnBeforeExecute;
};

// The 32-bit C++ compiler.
class TBCC32 : public TBorlandCommandLineTool {
public:
    using TBorlandCommandLineTool::TBorlandCommandLineTool;
    std::wstring GetExeName() const override { return L"bcc32.exe"; }
    virtual std::wstring GetPlatform() const { return L"Win32"; }
};

// The 64-bit C++ compiler.
class TBCC64 : public TBCC32 {
public:
    using TBCC32::TBCC32;
    std::wstring GetExeName() const override { return L"bcc64.exe"; }
    std::wstring GetPlatform() const override { return L"Win64"; }
};

// Converts C++Builder project files into make files.
class TBpr2Mak : public TBorlandCommandLineTool {
public:
    using TBorlandCommandLineTool::TBorlandCommandLineTool;
    std::wstring GetExeName() const override { return L"bpr2mak.exe"; }
};

// The IDE's make tool.
class TBorlandMake : public TBorlandCommandLineTool {
public:
    using TBorlandCommandLineTool::TBorlandCommandLineTool;
    std::wstring GetExeName() const override { return L"make.exe"; }
};
