#include "install/InstallChoices.h"

#include "rtl/Text.h"

const wchar_t kChoiceRefusalCaption[] = L"Erro.";

std::vector<TChoiceRefusal> CheckChoices(const TInstallChoices& Choices) {
    std::vector<TChoiceRefusal> refusals;
    if (Choices.Versions.empty())
        refusals.push_back({TChoiceField::cfVersions,
                            L"Para continuar escolha a versão do Delphi que deseja instalar.\r---\r"
                            L"To continue choose the version of Delphi that you want to install."});
    if (Text::Trim(Choices.RootFolder).empty())
        refusals.push_back(
            {TChoiceField::cfRootFolder, L"Diretório de instalação não informado.\r---\rDirectorie of intall not informed."});
    if (Text::Trim(Choices.PlatformText).empty())
        refusals.push_back({TChoiceField::cfPlatform,
                            L"Plataforma de compilação não informada.\r---\rPlatform of compilation not informed."});
    return refusals;
}
