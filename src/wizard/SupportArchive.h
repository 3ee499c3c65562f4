// One file for the maker's support, ready to attach to a mail: a cabinet file (Cabinet: the system's own
// format, which Windows Explorer opens) Log\<stamp>.support.cab under the product's root folder, holding
//   Log\...       every file of the Log folder and below it: the run logs, the undo snapshot files with their
//                 copies folders, the diagnosis reports (earlier support archives are left out);
//   doctor.txt    the diagnosis made now, as Log\<stamp>.doctor.txt (written too) has it;
//   list.txt      the IDEs found, as /LIST prints them.
#pragma once
#include <string>

#include "packaging/PackagingTypes.h"

class TBorRADToolInstallations;

struct TSupportArchive {
    std::wstring File;  // the cabinet written
    size_t Files = 0;   // the files in it
};

// Writes the archive for the root folder (canonical, with or without a trailing backslash). Raises Exception
// (ECabinetError and others) when it cannot be written; nothing half-written is left.
TSupportArchive WriteSupportArchive(TBorRADToolInstallations& Installations, TTipoInstalacao Kind,
                                    const std::wstring& RootFolder);
