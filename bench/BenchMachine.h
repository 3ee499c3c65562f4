// The machine the benchmarks work on, built in the bench's own Wine prefix with the tests' simulated IDE:
// IDE installations (by default ten: Delphi 7 and nine BDS versions from 11.0 to 20.0), a product folder as the
// maker ships it, and the per-user traces of an earlier installation of the maker's Cloud packages on BDS 20.0,
// which a run removes (reset before every run).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "SimulatedIde.h"
#include "TestSupport.h"

namespace Bench {

// The sample EnvOptions.proj of the tests, with the earlier installation's folder in the Win32 search and
// browsing paths; grown to at least minBytes by property groups of other platforms, as a file the IDE has kept
// for many years and platforms (0: the sample as it is, about 4 KB).
std::string EnvOptionsText(size_t minBytes);
// The 1 MB file of the older rows, or the sample.
inline std::string EnvOptionsText(bool big) { return EnvOptionsText(big ? size_t{1000000} : size_t{0}); }

constexpr size_t kMegabyte = 1000000;

struct TMachineOptions {
    // IDE installations; BDS 20.0 is always one of them, the last. Up to 10: Delphi 7 and BDS 11.0 to 20.0 (the
    // newest ones of that list); more: further rows of the release table.
    int Ides = 10;
    // The size BDS 20.0's EnvOptions.proj is grown to (0: the sample).
    size_t EnvOptionsBytes = 0;
    // The stand-in compiler (dcc32.exe of the compiling IDEs) takes this long per compile.
    int CompileDelayMs = 0;
    // How many IDEs get the stand-in compiler: BDS 20.0 and the ones listed just before it (BDS 16.0 to 19.0).
    int CompilingIdes = 1;
};

class TMachine {
public:
    explicit TMachine(const TMachineOptions& options);
    // bigEnvOptions: BDS 20.0's EnvOptions.proj is the 1 MB one. compileDelayMs: the stand-in compiler (BDS 20.0's
    // dcc32.exe) takes this long per compile.
    TMachine(bool bigEnvOptions, int compileDelayMs = 0);
    ~TMachine();

    const SimulatedIde& Rio() const { return *FIdes.back(); }
    const std::vector<std::unique_ptr<SimulatedIde>>& Ides() const { return FIdes; }
    // The version tags of the IDEs that have the stand-in compiler, oldest first ("d22,...,d26").
    const std::vector<std::wstring>& CompilingTags() const { return FCompilingTags; }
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
    std::vector<std::wstring> FCompilingTags;
};

// The folder of the running bench executable (where the product and the helper programs are built).
std::wstring BinFolder();

}  // namespace Bench
