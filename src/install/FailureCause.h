// The likely cause of a failed compile or install, told from the compiler's and the IDE's known messages in the
// run's output: duplicate units, a package with the same base name, a required package not found (designide for
// Win64 before Delphi 12.3 in particular), a module that could not be found, units compiled with another version.
#pragma once
#include <optional>
#include <string>
#include <string_view>

struct TFailureCause {
    std::wstring Pt;  // "Provável causa: ..." with what to do
    std::wstring En;  // "Likely cause: ..."
};

// The cause of the first known message found in Output (letter case ignored), the most specific first; none
// when Output holds none of them.
std::optional<TFailureCause> LikelyFailureCause(std::wstring_view Output);
