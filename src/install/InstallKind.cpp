#include "install/InstallKind.h"

#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "rtl/Text.h"

std::wstring ConfigIniPath() { return Text::ExtractFilePath(FileSystem::ModuleFileName()) + L"config.ini"; }

std::optional<TTipoInstalacao> ReadConfigIniKind(const std::wstring& Path) {
    if (!FileSystem::FileExists(Path)) return std::nullopt;
    const std::wstring value = IniFile(Path).ReadString(L"TIPO", L"PACOTE", L"");
    if (Text::SameText(value, L"UniGui")) return TTipoInstalacao::UniGui;
    if (Text::SameText(value, L"Cloud")) return TTipoInstalacao::Cloud;
    return TTipoInstalacao::None;
}
