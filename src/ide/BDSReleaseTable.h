// The releases of the BDS line, one row per version key number 1..20 (13 was never released).
#pragma once

struct TBDSRelease {
    const wchar_t* ProductName;     // "RAD Studio"
    const wchar_t* VersionText;     // "10.3"
    float DCCVersion;               // compiler version handed to the compiler tool, 33 for 10.3
    const wchar_t* CoreIdeVersion;  // "260": the number in the core IDE's module names
};

// The row of a version number; nullptr outside 1..20. Row 13 exists with empty texts and DCC version 0.
const TBDSRelease* BDSRelease(int versionNumber);
