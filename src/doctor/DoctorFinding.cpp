/*
 * Turns a finding into text: the message in two languages, a fixed English code and a one-line
 * Portuguese summary. Code and Summary each switch over the kind separately, so a new kind needs a
 * case in both.
 */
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
    // Reached only for a value outside the listed kinds, because the switch has no default.
    return L"unknown";
}

std::wstring TDoctorFinding::Summary() const {
    // Stays empty for a kind without a case, so the summary still names the IDE, platform and
    // subject.
    const wchar_t* kind = L"";
    switch (Kind) {
        case TFindingKind::fkDeadPackageEntry: kind = L"pacote registrado que não existe"; break;
        case TFindingKind::fkWrongBitness: kind = L"pacote de outra arquitetura"; break;
        case TFindingKind::fkDuplicatePackage: kind = L"cópia a mais do pacote"; break;
        case TFindingKind::fkDeadPathEntry: kind = L"caminho de pasta que não existe"; break;
        case TFindingKind::fkDisabledPackage: kind = L"pacote desativado"; break;
        case TFindingKind::fkPathOverrideWithoutPath: kind = L"PATH da IDE sem $(PATH) (sem correção automática)"; break;
        case TFindingKind::fkPathTooLong: kind = L"PATH longo demais (sem correção automática)"; break;
        case TFindingKind::fkIdeUpdated: kind = L"IDE atualizada desde a instalação (reparar)"; break;
    }
    // With IdeName "Delphi", bpWin64, a disabled package and Subject "C:\A.bpl" this gives "Delphi
    // (Win64): pacote desativado - C:\A.bpl".
    return IdeName + L" (" + FindingPlatformName(Platform) + L"): " + kind + L" - " + Subject;
}

// Any value other than bpWin64 is named "Win32".
std::wstring FindingPlatformName(TBDSPlatform Platform) { return Platform == bpWin64 ? L"Win64" : L"Win32"; }
