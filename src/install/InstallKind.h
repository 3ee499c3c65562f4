// The installation kind of the product folder: config.ini beside the program, section "TIPO", key "PACOTE".
#pragma once
#include <optional>
#include <string>

#include "packaging/PackagingTypes.h"

// The executable's folder followed by "config.ini".
std::wstring ConfigIniPath();
// None when there is no file; otherwise the kind whose name ("None", "UniGui", "Cloud") equals the value, letter
// case ignored, and None for an empty, missing or unknown value.
std::optional<TTipoInstalacao> ReadConfigIniKind(const std::wstring& Path);
