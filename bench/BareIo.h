// The bare baselines of the in-process benchmarks: only the file and registry I/O that the measured work cannot
// do without, written as plainly as Win32 allows.
#pragma once
#include <string>

namespace Bench::BareIo {

// Reads the whole file, changes one path list in memory, and puts the new contents in place the way a safe save
// must: a temporary file in the same folder, flushed, renamed over the file.
void ReadChangeAndReplace(const std::wstring& path);

// What one version's run must write: pathListWrites times a registry path list and the options file rewritten
// (as above), one registered package removed and one added, one package-cache key deleted, and logLines log
// lines appended one by one (each opening and closing the log file). userKey is a throwaway per-user key.
struct TRunWrites {
    std::wstring UserKey;
    std::wstring EnvOptionsPath;
    std::wstring LogPath;
    int PathListWrites = 0;
    int LogLines = 0;
};
void PrepareRunWrites(const TRunWrites& writes);  // untimed: what the run finds (the old package, the cache key)
void RunWrites(const TRunWrites& writes);
void CleanRunWrites(const TRunWrites& writes);

}  // namespace Bench::BareIo
