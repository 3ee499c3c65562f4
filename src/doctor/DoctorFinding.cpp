#include "doctor/DoctorFinding.h"

std::wstring TDoctorFinding::Message() const { return TextPt + L"\r\n---\r\n" + TextEn; }

std::wstring TDoctorFinding::Code() const {
    switch (Kind) {
        case TFindingKind::fkDeadPackageEntry: return L"dead-package-entry";
        case TFindingKind::fkWrongBitness: return L"wrong-bitness";
        case TFindingKind::fkDuplicatePackage: return L"duplicate-package";
        case TFindingKind::fkDeadPathEntry: return L"dead-path-entry";
        case TFindingKind::fkDisabledPackage: return L"disabled-package";
        case TFindingKind::fkPathOverrideWithoutPath: return L"path-override-without-path";
        case TFindingKind::fkPathTooLong: return L"path-too-long";
        case TFindingKind::fkIdeUpdated: return L"ide-updated";
    }
    return L"unknown";
}

std::wstring FindingPlatformName(TBDSPlatform Platform) { return Platform == bpWin64 ? L"Win64" : L"Win32"; }
