// The product line named by config.ini beside the executable ([TIPO] PACOTE=UniGui or Cloud), read without
// asking anything: None when the file or the value is missing.
#pragma once
#include "packaging/PackagingTypes.h"

TTipoInstalacao ConfiguredInstallKind();
