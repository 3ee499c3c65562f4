#include "wizard/ConfiguredKind.h"

#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "rtl/Text.h"

TTipoInstalacao ConfiguredInstallKind() {
    const std::wstring path = Text::ExtractFilePath(FileSystem::ModuleFileName()) + L"config.ini";
    if (!FileSystem::FileExists(path)) return TTipoInstalacao::None;
    const std::wstring value = IniFile(path).ReadString(L"TIPO", L"PACOTE", L"");
    if (Text::SameText(value, L"UniGui")) return TTipoInstalacao::UniGui;
    if (Text::SameText(value, L"Cloud")) return TTipoInstalacao::Cloud;
    return TTipoInstalacao::None;
}
