// The functions a Windows executable imports, read from its PE file: the import directory and the
// delay-load import directory, for 32-bit (PE32) and 64-bit (PE32+) images alike.
#pragma once
#include <string>
#include <vector>

struct TPeImport {
    std::string Module;    // as the image names it ("USER32.dll")
    std::string Function;  // "#<n>" for an import by ordinal
    bool Delayed = false;
};

struct TPeImports {
    bool Is64Bit = false;
    std::vector<TPeImport> Imports;
};

// Throws std::runtime_error for a file that is not a PE image or whose tables point outside it.
TPeImports ReadPeImports(const std::wstring& path);
