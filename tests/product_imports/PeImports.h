// The functions a Windows executable imports, read from its PE file: the import directory and the
// delay-load import directory, for 32-bit (PE32) and 64-bit (PE32+) images alike.
#pragma once
#include <string>
#include <vector>

struct TPeImport {
    std::string Module;    // as the image names it ("USER32.dll")
    std::string Function;  // "#<n>" for an import by ordinal
    bool Delayed = false;
    // Delay-loaded imports only: the function's address slot holds, before the first call, the address of
    // a stub inside an executable section of the image (the stub loads the DLL and fills in the slot).
    bool SlotPointsToCode = false;
};

struct TPeImports {
    bool Is64Bit = false;
    std::vector<TPeImport> Imports;
};

// Throws std::runtime_error for a file that is not a PE image or whose tables point outside it.
// GNU ld leaves the delay-load directory of the optional header empty (the program's own helper finds the
// descriptors), so the delay-load descriptors are also found through the COFF symbol table, that of the
// image or of `symbolsPath` (the debug file a stripped image names); the tables themselves are read from
// the image.
TPeImports ReadPeImports(const std::wstring& path, const std::wstring& symbolsPath = {});
