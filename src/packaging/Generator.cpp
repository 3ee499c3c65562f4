#include "packaging/Generator.h"

#include "BuildSettings.h"
#include "common/QZUtils.h"
#include "platform/AtomicFile.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"

void TGenerator::Dpk(TTipoInstalacao TipoInstalacao, const std::wstring& DirRoot, int Version, bool Mobile) {
    // No package belongs to an installation without a product line.
    if (TipoInstalacao != TTipoInstalacao::UniGui && TipoInstalacao != TTipoInstalacao::Cloud)
        RAISE(Exception, L"Tipo de instalação sem pacote a gerar.");
    const bool uniGui = TipoInstalacao == TTipoInstalacao::UniGui;

    const std::wstring sources = DirRoot + L"Sources\\";
    std::unique_ptr<TStringList> units = TUtils::GetFilesDirectory(sources, L".pas");
    if (uniGui && !Mobile) {
        // Units of the mobile edition compile only against its package.
        for (int i = units->Count() - 1; i >= 0; --i)
            if ((*units)[i].find(L"Unim") != std::wstring::npos) units->Delete(i);
    }
    if (units->Empty()) RAISE(Exception, L"Nenhum arquivo [.pas] localizado no diretório [" + sources + L"]");

    const std::wstring version = std::to_wstring(Version);
    const std::wstring baseName = uniGui ? L"TUniTarvex" : L"TCloudTarvex";
    const std::wstring packageName = uniGui ? baseName + version : baseName;
    const std::wstring fileName = DirRoot + L"Packages\\" + packageName + L".dpk";

    std::wstring text;
    auto line = [&text](const std::wstring& s) { text += s + L"\r\n"; };
    line(L"package " + packageName + L";");
    line(L"");
    line(L"{$R " + baseName + L".res}");
    line(L"{$IFDEF IMPLICITBUILDING This IFDEF should not be used by users}");
    for (const wchar_t* directive :
         {L"{$ALIGN 8}", L"{$ASSERTIONS ON}", L"{$BOOLEVAL OFF}", L"{$DEBUGINFO OFF}", L"{$EXTENDEDSYNTAX ON}",
          L"{$IMPORTEDDATA ON}", L"{$IOCHECKS ON}", L"{$LOCALSYMBOLS OFF}", L"{$LONGSTRINGS ON}", L"{$OPENSTRINGS ON}",
          L"{$OPTIMIZATION ON}", L"{$OVERFLOWCHECKS OFF}", L"{$RANGECHECKS OFF}", L"{$REFERENCEINFO ON}",
          L"{$SAFEDIVIDE OFF}", L"{$STACKFRAMES ON}", L"{$TYPEDADDRESS OFF}", L"{$VARSTRINGCHECKS ON}",
          L"{$WRITEABLECONST OFF}", L"{$MINENUMSIZE 1}", L"{$IMAGEBASE $400000}", L"{$DEFINE RELEASE}"})
        line(directive);
    line(L"{$ENDIF IMPLICITBUILDING}");
    line(std::wstring(L"{$DESCRIPTION 'QZ - ") + (uniGui ? L"uniGUI" : L"Cloud") + L" - [" + BuildSettings::StoreWebAddress + L"]'}");
    line(L"{$IMPLICITBUILD ON}");
    line(L"");
    line(L"requires");
    if (uniGui) {
        line(L"  vcl,");
        line(L"  uniGUI" + version + L",");
        if (Mobile) line(L"  uniGUI" + version + L"m,");
        line(L"  IndyCore,");
        line(L"  IndySystem,");
        line(L"  IndyProtocols;");
    } else {
        line(L"  IndyCore,");
        line(L"  IndySystem,");
        line(L"  IndyProtocols,");
        line(L"  xmlrtl;");
    }
    line(L"");
    line(L"contains");
    for (int i = 0; i < units->Count(); ++i) {
        const std::wstring& entry = (*units)[i];
        const std::wstring key = entry.substr(0, entry.find(L'='));
        // The file is ANSI text: a name the code page cannot hold would come out as a look-alike, which may
        // name another file, so it stops the generator before anything is written.
        if (!Text::TryToCodePageExact(key, CP_ACP))
            RAISE(Exception, L"O nome do arquivo [" + sources + key + L"] não pode ser escrito na página de código ANSI do " +
                            L"sistema (" + std::to_wstring(Text::ActualCodePage(CP_ACP)) +
                            L"); renomeie o arquivo. Nenhum pacote foi gerado.");
        std::wstring unit = key;
        const size_t ext = unit.find(L".pas");
        if (ext != std::wstring::npos) unit.erase(ext, 4);
        line(L"  " + unit + L" in '..\\Sources\\" + key + (i + 1 == units->Count() ? L"'; " : L"', "));
    }
    line(L"");
    line(L"end.");

    // Whole or absent, whenever the process ends: a new file put in place in one step.
    AtomicFile::WriteContents(fileName, Text::ToCodePageNoBestFit(text, CP_ACP));
}
