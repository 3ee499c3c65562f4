// The fixes of the diagnosis' findings. Every fix of one IDE installation is recorded as one undo snapshot
// beside the fix's log (Log\<stamp>.log gets Log\<stamp>.undo.json), so "Desfazer" and /UNDO take it back like
// an installation run: the snapshot watches the sections of the IDE's per-user key that a run changes, its
// EnvOptions.proj, and each package copy that a fix moves away (the copy itself is kept in the snapshot's copies
// folder, never deleted outright). Re-running an installation ("reparar") is the caller's: the installation run
// takes its own snapshot.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "doctor/DoctorFinding.h"
#include "rtl/Exception.h"

class TBorRADToolInstallations;

// A repair that may not start (an IDE runs); nothing was changed.
class ERepairRefused : public Exception {
public:
    using Exception::Exception;
};

struct TFixResult {
    TDoctorFinding Finding;
    bool Fixed = false;
    // Why the fix failed (the error's message); empty when it was applied.
    std::wstring Error;
};

struct TRepairRequest {
    // The fix's log (Log\<stamp>.log under the product's root folder); its snapshot file goes beside it.
    std::wstring LogFile;
    // Whether an IDE runs now (the IDE writes its settings back when it closes, undoing the fixes).
    std::function<bool()> IdeIsRunning;
    // Runs the installation of the finding's IDE version and platform again; true when it succeeded. Without it
    // a reinstall fix fails.
    std::function<bool(const TDoctorFinding&)> Reinstall;
    // Receives each line the repair writes to its log, as it is written.
    std::function<void(const std::wstring&)> OnLine;
};

class TDoctorRepair {
public:
    TDoctorRepair() = delete;

    // Applies the fixes of the findings (those without a fix are passed over), installation by installation,
    // each installation's changes under one snapshot; every result is logged ("Corrigido: ..." or "Não foi
    // possível corrigir: ..."). Raises ERepairRefused, before anything is written, while an IDE runs; an error
    // of one fix is that fix's result and the others still run.
    static std::vector<TFixResult> Apply(TBorRADToolInstallations& Installations,
                                         const std::vector<TDoctorFinding>& Findings, const TRepairRequest& Request);
};

// The log line of a fix's result.
std::wstring FixResultLine(const TFixResult& Result);
