// The evaluation of EnvOptions.proj a read of a BDS installation keeps for the reads after it, with what it was
// worked out from.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ide/BDSInstallation.h"
#include "msbuild/MsBuildProject.h"

struct TBDSInstallation::TEvaluatedEnvOptions {
    std::wstring FileName;
    uint64_t Generation = 0;
    std::wstring EnvironmentProj;  // empty when there was none
    uint64_t EnvironmentProjGeneration = 0;
    std::vector<std::wstring> Environment;
    std::wstring Platform;
    std::unique_ptr<TMsBuildProject> Project;
};
