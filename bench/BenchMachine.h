// The machine the benchmarks work on, built in the bench's own Wine prefix with the tests' simulated IDE:
// ten IDE installations (Delphi 7 and nine BDS versions from 11.0 to 20.0), a product folder as the maker ships
// it, and the per-user traces of an earlier installation of the maker's Cloud packages on BDS 20.0, which a run
// removes (reset before every run).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "SimulatedIde.h"
#include "TestSupport.h"

namespace Bench {

// The sample EnvOptions.proj of the tests, with the earlier installation's folder in the Win32 search and
// browsing paths; with big, grown to about 1 MB by property groups of other platforms, as a file the IDE has
// kept for many years and platforms.
std::string EnvOptionsText(bool big);

class TMachine {
public:
    // bigEnvOptions: BDS 20.0's EnvOptions.proj is the 1 MB one. compileDelayMs: the stand-in compiler (BDS 20.0's
    // dcc32.exe) takes this long per compile.
    TMachine(bool bigEnvOptions, int compileDelayMs = 0);
    ~TMachine();

    const SimulatedIde& Rio() const { return *FIdes.back(); }
    // The product folder with a final backslash: Sources, Packages, tarvex, config.ini (Cloud line) and, once
    // CopyInstaller ran, QZInstaller.exe.
    std::wstring ProductRoot() const { return FProduct->Path() + L"\\"; }
    std::wstring CopyInstaller() const;
    // Puts BDS 20.0's settings back as the earlier installation left them, and removes the logs of earlier runs.
    void Reset() const;
    int CompileDelayMs() const { return FCompileDelayMs; }

private:
    std::vector<std::unique_ptr<SimulatedIde>> FIdes;
    std::unique_ptr<TestSupport::TempFolder> FProduct;
    std::string FEnvOptions;
    int FCompileDelayMs;
};

// The folder of the running bench executable (where the product and the helper programs are built).
std::wstring BinFolder();

}  // namespace Bench
