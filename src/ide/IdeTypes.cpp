/*
 * Maps each command-line tool to the file name of its executable, without checking that the file
 * exists.
 */
#include "ide/IdeTypes.h"

const wchar_t* CommandLineToolExeName(TCommandLineTool tool) {
    switch (tool) {
        case clAsm: return L"tasm32.exe";
        case clBcc32: return L"bcc32.exe";
        case clBcc64: return L"bcc64.exe";
        case clDcc32: return L"dcc32.exe";
        case clDcc64: return L"dcc64.exe";
        case clDccOSX32: return L"dccosx.exe";
        case clDccIL: return L"dccil.exe";
        case clMake: return L"make.exe";
        case clProj2Mak: return L"bpr2mak.exe";
    }
    // A value outside the enumeration gives an empty name, not a null pointer.
    return L"";
}
