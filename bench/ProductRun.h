// One version's installation run of the product, in the bench process: the Cloud line on BDS 20.0 (Delphi 10.3
// Rio), Win32, earlier installations removed, as the user starts it; the compiler's time is measured apart.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "BenchMachine.h"

namespace Bench {

class TProductRun {
public:
    explicit TProductRun(const TMachine& machine);
    ~TProductRun();
    TProductRun(const TProductRun&) = delete;
    TProductRun& operator=(const TProductRun&) = delete;

    // Resets the machine (untimed), calls beforeStart when given (untimed), runs once and returns the
    // milliseconds of the whole run; raises when it fails.
    double Run(const std::function<void()>& beforeStart = {});
    // Of the last run: the milliseconds from each compiler start to its end, and the log lines written by the
    // run itself (the compiler's lines not counted) and by the compiler.
    double CompilerMs() const { return FCompilerMs; }
    int RunLines() const { return FRunLines; }
    int CompilerLines() const { return FCompilerLines; }
    // The version's library folder and package project folder, and the log of the last run.
    std::wstring LibraryFolder() const;
    std::wstring PackageFolder() const;
    std::wstring LogFile() const;

private:
    struct TState;
    const TMachine& FMachine;
    std::unique_ptr<TState> F;
    double FCompilerMs = 0;
    int FRunLines = 0;
    int FCompilerLines = 0;
};

}  // namespace Bench
