#include "install/RunMessages.h"

namespace {
// Places listed in a message box at most; the log lists them all.
const size_t kListedPlaces = 12;

std::wstring PlaceList(const std::vector<TUndoConflict>& conflicts) {
    std::wstring list;
    for (size_t i = 0; i < conflicts.size() && i < kListedPlaces; ++i)
        list += L"\r\n  " + conflicts[i].Ide + L": " + conflicts[i].Place;
    if (conflicts.size() > kListedPlaces)
        list += L"\r\n  ... e mais " + std::to_wstring(conflicts.size() - kListedPlaces);
    return list;
}
}  // namespace

const wchar_t kViewLogQuestion[] =
    L"Ocorreram erros durante o processo de instalação, \r\npara maiores informações verifique o arquivo "
    L"de log gerado.\r\n\r\nDeseja visualizar o arquivo de log gerado?";
std::wstring ViewLogQuestion(const std::optional<TFailureCause>& Cause) {
    if (!Cause) return kViewLogQuestion;
    const std::wstring question = kViewLogQuestion;
    const size_t last = question.rfind(L"\r\n\r\n") + 4;
    return question.substr(0, last) + Cause->Pt + L"\r\n---\r\n" + Cause->En + L"\r\n\r\n" + question.substr(last);
}
const wchar_t kViewLogCaption[] = L"Instalação";
const wchar_t kUndoCaption[] = L"Desfazer";
const wchar_t kUndoRefusedWhileIdeRuns[] =
    L"Feche a IDE do Delphi antes de desfazer a instalação.\r---\rClose the IDE of Delphi before undoing the "
    L"installation.";
const wchar_t kRunSucceeded[] = L"Instalação efetuada com sucesso!\r---\rInstallation successful!";
const wchar_t kCloseIdeFirst[] =
    L"Feche a IDE do Delphi antes de continuar.\r---\rClose the IDE of Delphi beforing of continue.";
const wchar_t kConfigIniMissing[] =
    L"Não foi localizado o arquivo config.ini no mesmo diretório do instalador, a instalação pode não ocorrer da "
    L"forma correta.";
const wchar_t kConfigIniMissingCaption[] = L"Atenção";

std::wstring UndoVersionQuestion(const std::wstring& DisplayName) {
    return L"Deseja desfazer as alterações que a instalação fez no " + DisplayName +
           L"?\r\nO Delphi volta a ficar como estava antes desta versão ser instalada.\r---\r"
           L"Do you want to undo the changes the installation made to this Delphi version?";
}

std::wstring UndoConflictsQuestion(const std::vector<TUndoConflict>& Conflicts) {
    return Conflicts.empty()
               ? L"A instalação não chegou a registrar o estado em que deixou o Delphi, por isso não é possível saber "
                 L"se algo o alterou depois dela.\r\n\r\nDeseja desfazer mesmo assim?\r---\r"
                 L"The installation did not record the state it left the IDE in. Undo anyway?"
               : L"Depois da instalação, algo alterou:" + PlaceList(Conflicts) +
                     L"\r\n\r\nDeseja desfazer o restante, deixando estes itens como estão?\r---\r"
                     L"These places changed since the installation. Undo the rest and leave them as they are?";
}
