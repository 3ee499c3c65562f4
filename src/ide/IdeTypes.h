// Kinds, platforms, personalities and command-line tools of the Delphi-family IDE installations.
#pragma once
#include <cstdint>

#include "rtl/EnumSet.h"

// One installation class per kind.
enum TBorRADToolKind { brDelphi, brCppBuilder, brBorlandDevStudio };

// Target platform of a build; folder names "Win32", "Win64", "OSX32".
enum TBDSPlatform : std::uint8_t { bpWin32, bpWin64, bpOSX32 };

// What an installation can build (bit 0 first).
enum TBorPersonality {
    bpDelphi32,
    bpDelphi64,
    bpDelphiOSX32,
    bpBCBuilder32,
    bpBCBuilder64,
    bpDelphiNet32,
    bpDelphiNet64,
    bpCSBuilder32,
    bpCSBuilder64,
    bpVisualBasic32,
    bpVisualBasic64,
    bpDesign,
    bpUnknown
};
using TBorPersonalities = TEnumSet<TBorPersonality, std::uint16_t>;

// Command-line tools whose executables an installation's bin folder may hold (bit 0 first).
enum TCommandLineTool { clAsm, clBcc32, clBcc64, clDcc32, clDcc64, clDccOSX32, clDccIL, clMake, clProj2Mak };
using TCommandLineTools = TEnumSet<TCommandLineTool, std::uint16_t>;

// Every command-line tool, in declaration order.
inline constexpr TCommandLineTool AllCommandLineTools[] = {clAsm,      clBcc32, clBcc64, clDcc32,   clDcc64,
                                                           clDccOSX32, clDccIL, clMake,  clProj2Mak};

// The executable of a tool in the bin folder, such as "dcc32.exe".
const wchar_t* CommandLineToolExeName(TCommandLineTool tool);
