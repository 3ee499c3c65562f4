// The fair floor of one version's run: a straight-line program, in plain Win32, that does the I/O the run must do
// and launches the same compiler with the same command lines, with none of the run's own bookkeeping. The
// counts come from a counted run of the product (CallCounter); the files the undo snapshot digests and copies
// are those the run can change (EnvOptions.proj, the package project file, the compiler's outputs), whatever
// else lies in their folders.
#pragma once
#include <string>
#include <vector>

#include "CallCounter.h"

namespace Bench {

struct TFairRunPlan {
    std::wstring UserKey;         // a throwaway per-user key that receives the registry writes
    std::wstring WorkFolder;      // receives the log, the snapshot file and its copies, and the package project file
    std::wstring EnvOptionsPath;  // a copy of the run's EnvOptions.proj, read and rewritten
    std::string PackageText;      // the package project file's contents, written once
    std::wstring LibraryFolder;   // created (with the folders above it) when missing
    // Files the snapshot digests before and after the run, copying those that exist before.
    std::vector<std::wstring> SnapshotFiles;
    int EnvOptionsReads = 0;    // whole reads of EnvOptions.proj that do not rewrite it
    int EnvOptionsStamps = 0;   // looks at its size and last-write time
    int EnvOptionsWrites = 0;   // rewrites: read, change, write a temporary file, rename it over the file
    int RegistryWrites = 0;     // values set
    int RegistryDeletes = 0;    // values and keys deleted
    int LogOpens = 0;           // appends to the log file, each opening and closing it
    int LogLines = 0;           // lines written by them in all
    std::vector<TCallCounter::TLaunch> Launches;  // the compiler's runs: output read through a pipe to its end
};

// The plan from a counted run of the product: its counts and launches; the rest from the caller.
TFairRunPlan PlanFromCounts(const TCallCounter& counted, int logLines);

// Does it all once; returns nothing, raises when a step fails (a compiler that exits with an error too).
void FairRun(const TFairRunPlan& plan);
void CleanFairRun(const TFairRunPlan& plan);

}  // namespace Bench
