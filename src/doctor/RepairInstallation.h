// "Reparar": the installation of one IDE version and platform run again, through the installation run itself
// (its log, its undo snapshot, its questions to the run's observer), with the choices the wizard would make.
#pragma once
#include "doctor/DoctorFinding.h"
#include "install/InstallChoices.h"

class TBorRADToolInstallations;
class TInstallationRun;

// Base with the finding's IDE version as the one ticked version and the finding's platform.
TInstallChoices RepairChoices(const TBorRADToolInstallations& Installations, const TDoctorFinding& Finding,
                              TInstallChoices Base);
// Runs the installation of RepairChoices on the collection (whose compilers the run has hooked); true when it
// ended with no failure. Raises Exception when the run is already under way.
bool RunRepairInstallation(TInstallationRun& Run, TBorRADToolInstallations& Installations, const TDoctorFinding& Finding,
                           const TInstallChoices& Base);
