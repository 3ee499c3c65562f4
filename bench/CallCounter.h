// Counts the Win32 calls that the code linked into the bench executable makes (the product's layers among it),
// so a row can say where its time goes: while a TCallCounter lives, the calls below go through counting
// stand-ins put into the executable's own import table. Counting costs time: counted runs are never the timed
// ones.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace Bench {

class TCallCounter {
public:
    TCallCounter();
    ~TCallCounter();
    TCallCounter(const TCallCounter&) = delete;
    TCallCounter& operator=(const TCallCounter&) = delete;

    // Calls by function name, and files opened by what they are and how ("CreateFileW EnvOptions.proj write",
    // "... read", "... stamp" for an open that reads only size and times; "CreateFileW log write", "CreateFileW undo
    // copy read"...), since the counter was made or last cleared.
    std::map<std::wstring, long> Counts() const;
    long Count(const std::wstring& name) const;
    void Clear();
    // The programs started (CreateProcessW): command line and the current folder at the call.
    struct TLaunch {
        std::wstring CommandLine;
        std::wstring Folder;
    };
    std::vector<TLaunch> Launches() const;
    // "RegOpenKeyExW 1234, CreateFileW 56, ..." for the calls counted at least minimum times, most first.
    std::wstring Summary(long minimum = 1) const;
};

}  // namespace Bench
