// Unit uGenerator: writes the package project file (.dpk) of the uniGUI or Cloud product line from the unit
// sources found in the Sources folder.
#pragma once
#include <string>

#include "packaging/PackagingTypes.h"

class TGenerator {
public:
    TGenerator() = delete;

    // Writes DirRoot\Packages\TCloudTarvex.dpk (Cloud) or DirRoot\Packages\TUniTarvex<Version>.dpk (UniGui),
    // containing every *.pas of DirRoot\Sources\ in enumeration order (for UniGui without Mobile, units whose
    // name contains "Unim" are left out). The file is ANSI text with CR LF line ends, replaced when it exists;
    // it is written beside and put in place in one step, so it is whole or absent whenever the process ends.
    // No unit left: raises "Nenhum arquivo [.pas] localizado no diretório [<sources folder>]" and writes nothing.
    // A unit file name that the ANSI code page cannot hold raises an error naming the file and writes nothing.
    // A file that cannot be written raises the file system's error.
    static void Dpk(TTipoInstalacao TipoInstalacao, const std::wstring& DirRoot, int Version, bool Mobile);
};
