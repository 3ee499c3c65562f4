// Cabinet files (.cab) through the system's own cabinet library (FCI to write, FDI to read, in cabinet.dll,
// loaded from System32 when first needed): one archive that Windows Explorer opens as a folder, with no
// archive format of our own. Files are stored MSZIP-compressed under the names given ("Log\14032019093015.log");
// a name that is not plain ASCII is stored in UTF-8 with the cabinet's flag for it.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "rtl/Exception.h"

// A cabinet that cannot be written or read (the message says which file and why).
class ECabinetError : public Exception {
public:
    using Exception::Exception;
};

namespace Cabinet {

struct TEntry {
    std::wstring Name;    // inside the cabinet, "\" between folders
    std::wstring Source;  // the file on disk
};

// Writes CabFile (replaced when it exists) with the entries, in order, as one cabinet. Raises ECabinetError
// (the half-written file removed) when a source cannot be read or the cabinet cannot be made.
void Write(const std::wstring& CabFile, const std::vector<TEntry>& Entries);

// Every file of a cabinet with its contents, in the cabinet's order. Raises ECabinetError for a file that is not
// a cabinet or cannot be read.
std::vector<std::pair<std::wstring, std::string>> ReadAll(const std::wstring& CabFile);

}  // namespace Cabinet
