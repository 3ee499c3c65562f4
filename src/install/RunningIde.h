// Whether a Delphi IDE runs on this machine. The IDE writes its settings back when it closes, so nothing that
// changes them (an installation, an undo) starts while it runs.
#pragma once

// A process "BDS.EXE" (the 32-bit IDE, and the 64-bit one as bin64\bds.exe) or "BDS64.EXE".
bool DelphiIdeIsRunning();
