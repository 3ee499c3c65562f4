#include "install/FailureCause.h"

#include <vector>

#include "rtl/Text.h"

namespace {

struct TKnown {
    // Every part must be in the output.
    std::vector<const wchar_t*> Parts;
    const wchar_t* Pt;
    const wchar_t* En;
};

const std::vector<TKnown>& KnownFailures() {
    static const std::vector<TKnown> known = {
        {{L"Required package", L"designide", L"not found"},
         L"o pacote de design \"designide\" não existe para Win64 antes do Delphi 12.3; os pacotes de design são "
         L"instalados pela plataforma Win32 (escolha Win32, ou atualize o Delphi).",
         L"the design package \"designide\" does not exist for Win64 before Delphi 12.3; design packages are "
         L"installed through the Win32 platform (choose Win32, or update Delphi)."},
        {{L"which is also contained in package"},
         L"outro pacote já contém uma unidade deste pacote (muitas vezes uma cópia antiga dele no PATH ou na pasta "
         L"Bpl); rode o diagnóstico (QZInstaller.exe /DOCTOR /FIX) para encontrar e afastar as cópias.",
         L"another package already contains a unit of this package (often an old copy of it on the PATH or in the "
         L"Bpl folder); run the diagnosis (QZInstaller.exe /DOCTOR /FIX) to find the copies and move them away."},
        {{L"both contain unit"}, nullptr, nullptr},
        {{L"already contains unit"}, nullptr, nullptr},
        {{L"same base name is already loaded"},
         L"a IDE já carregou outra cópia de um pacote com o mesmo nome; rode o diagnóstico (QZInstaller.exe "
         L"/DOCTOR) para encontrar as cópias e os registros antigos.",
         L"the IDE has already loaded another copy of a package with the same name; run the diagnosis "
         L"(QZInstaller.exe /DOCTOR) to find the copies and old registrations."},
        {{L"Required package", L"not found"},
         L"um pacote exigido não foi encontrado (o seu .dcp não está no caminho de bibliotecas); instale-o antes "
         L"ou confira o Library Path da IDE.",
         L"a required package was not found (its .dcp is not on the library path); install it first or check the "
         L"IDE's library path."},
        {{L"Can't load package"},
         L"a IDE não conseguiu carregar um pacote ou um pacote de que ele depende (\"The specified module could not "
         L"be found\"): a pasta Bpl não está no PATH da IDE ou o registro aponta para um arquivo que não existe; rode "
         L"o diagnóstico (QZInstaller.exe /DOCTOR).",
         L"the IDE could not load a package or one it depends on (\"The specified module could not be found\"): the "
         L"Bpl folder is not on the IDE's PATH or the registration names a file that does not exist; run "
         L"the diagnosis (QZInstaller.exe /DOCTOR)."},
        {{L"specified module could not be found"}, nullptr, nullptr},
        {{L"was compiled with a different version of"},
         L"há unidades compiladas por uma instalação anterior ou por outra versão da IDE (após uma atualização da "
         L"IDE, por exemplo); remova as instalações antigas e instale de novo.",
         L"units compiled by an earlier installation or another version of the IDE are in the way (after an IDE "
         L"update, for example); remove the earlier installations and install again."},
        {{L"File not found", L".dcp"},
         L"um pacote compilado (.dcp) exigido não foi encontrado; confira o Library Path da IDE.",
         L"a required compiled package (.dcp) was not found; check the IDE's library path."},
    };
    return known;
}

}  // namespace

std::optional<TFailureCause> LikelyFailureCause(std::wstring_view Output) {
    const std::vector<TKnown>& known = KnownFailures();
    for (size_t i = 0; i < known.size(); ++i) {
        bool all = true;
        for (const wchar_t* part : known[i].Parts) all = all && Text::FindNoCase(Output, part) != std::wstring::npos;
        if (!all) continue;
        // A row without texts says what the row before it says.
        size_t row = i;
        while (!known[row].Pt) --row;
        return TFailureCause{std::wstring(L"Provável causa: ") + known[row].Pt, std::wstring(L"Likely cause: ") + known[row].En};
    }
    return std::nullopt;
}
