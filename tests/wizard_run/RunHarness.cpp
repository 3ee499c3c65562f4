/*
 * Sets up and checks end-to-end installation runs. A test copies the sample product into a
 * temporary folder, then starts the run either through the real window with Wizard or directly
 * with Runner. Afterwards it reads the log files back as lines and compares them with a pattern in
 * which a marker stands for a run of lines. While a run keeps the test's own thread busy,
 * WhenReady polls from a second thread, typically with LogHas, and acts once the awaited state
 * appears.
 */
#include "RunHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "common/QZSistema.h"
#include "common/QZUtils.h"
#include "ide/BorRADToolInstallation.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

using namespace TestSupport;
using K = ui::TWizardButtonKind;

namespace RunTests {

// Recognised by equality with the whole entry; the leading control character keeps ordinary log
// text from being taken for it. The hex escape ends at '<', which is no hex digit.
const std::wstring AnyLines = L"\x1F<any lines>";

ProductFolder::ProductFolder() {
    const std::wstring sample = FixtureDataFile(L"product");
    if (!TUtils::CopyDir(sample + L"\\Sources", FFolder / L"Sources") ||
        !TUtils::CopyDir(sample + L"\\tarvex", FFolder / L"tarvex"))
        throw Exception(L"cannot copy the sample product folder from " + sample);
    // Packages is not copied from the sample, so each test starts with an empty one.
    TestSupport::CreateFolders(FFolder / L"Packages");
}

std::vector<std::wstring> ProductFolder::LogFiles() const {
    std::vector<FileSystem::DirEntry> entries;
    for (auto& e : FileSystem::ListEntries(Root() + L"Log\\*.log")) entries.push_back(e);
    // Ordered by last write time, with the name deciding equal times, so that the result does not
    // depend on the order of the folder listing.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return CompareFileTime(&a.LastWriteTime, &b.LastWriteTime) < 0 ||
               (CompareFileTime(&a.LastWriteTime, &b.LastWriteTime) == 0 && a.Name < b.Name);
    });
    std::vector<std::wstring> files;
    for (const auto& e : entries) files.push_back(Root() + L"Log\\" + e.Name);
    return files;
}

std::vector<std::wstring> ReadLog(const std::wstring& path) {
    const std::wstring text = Text::FromAnsi(FileSystem::ReadAllBytes(path));
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) {
            // Once the final CR LF is consumed, start equals the text's size: "a\r\nb\r\n" ends
            // with start 6 of 6. With "a\r\nb" it is 3 of 4, which records a failure but still
            // returns "b". An empty file gives no lines.
            EXPECT_EQ(start, text.size()) << "the log's last line has no CR LF";
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

namespace {

// Backtracking match of a from i against p from j; both must end together. With lines x, y, z and
// pattern x, AnyLines, z, the marker first tries to cover nothing, fails as y is not z, then
// covers y and succeeds.
bool Match(const std::vector<std::wstring>& a, size_t i, const std::vector<std::wstring>& p, size_t j) {
    if (j == p.size()) return i == a.size();
    if (p[j] == AnyLines) {
        // k may reach a.size(), so a marker at the end of the pattern also matches when no lines
        // are left.
        for (size_t k = i; k <= a.size(); ++k)
            if (Match(a, k, p, j + 1)) return true;
        return false;
    }
    return i < a.size() && a[i] == p[j] && Match(a, i + 1, p, j + 1);
}

std::string Show(const std::vector<std::wstring>& lines) {
    std::string s;
    for (const auto& l : lines) s += "  | " + Text::ToUtf8(l == AnyLines ? L"<any lines>" : l) + "\n";
    return s;
}

}  // namespace

// Compares whole lines, not parts of them, and reads every log again on each call. Exceptions must
// not leave it: on WhenReady's thread one would terminate the whole test process.
bool LogHas(const ProductFolder& product, const std::wstring& line) {
    try {
        for (const auto& file : product.LogFiles())
            for (const auto& l : ReadLog(file))
                if (l == line) return true;
    } catch (...) {
        // The window's thread may be writing the file at this moment: look again later.
    }
    return false;
}

void ExpectLines(const std::vector<std::wstring>& actual, const std::vector<std::wstring>& pattern) {
    EXPECT_TRUE(Match(actual, 0, pattern, 0)) << "actual:\n" << Show(actual) << "expected:\n" << Show(pattern);
}

// Takes the installer version from the window's label. The platform line joins text and ordinal,
// as in "Plataforma: Win64(1)"; any text other than Win64 gets 0.
std::vector<std::wstring> Header(const TfrmPrincipal& frm, const std::wstring& root, const std::wstring& displayName,
                                 int index, const std::wstring& platformText) {
    const int ordinal = platformText == L"Win64" ? 1 : 0;
    return {L"Caminho: " + root, L"Versão do delphi: " + displayName + L" (" + std::to_wstring(index) + L")",
            L"Plataforma: " + platformText + L"(" + std::to_wstring(ordinal) + L")",
            L"Instalador: " + frm.lblVersion->Caption(), std::wstring(80, L'=')};
}

// For runs without a window: the version comes from TSistema instead of the label.
std::vector<std::wstring> Header(const std::wstring& root, const std::wstring& displayName, int index,
                                 const std::wstring& platformText) {
    const int ordinal = platformText == L"Win64" ? 1 : 0;
    return {L"Caminho: " + root, L"Versão do delphi: " + displayName + L" (" + std::to_wstring(index) + L")",
            L"Plataforma: " + platformText + L"(" + std::to_wstring(ordinal) + L")",
            L"Instalador: " + TSistema::GetVersao(), std::wstring(80, L'=')};
}

// Hooks every installation found, not just the chosen ones, because the choice is made later by
// Choose.
Runner::Runner(TTipoInstalacao kind) {
    for (int i = 0; i < Installations.Count(); ++i) Run.InstallCompilerHooks(Installations.Installations(i));
    Choices.Kind = kind;
}

int Runner::InstallationOf(const std::wstring& displayName) const {
    for (int i = 0; i < Installations.Count(); ++i)
        if (Installations.Installations(i).Release().DisplayName == displayName) return i;
    // ADD_FAILURE does not stop the test, so the caller goes on with -1.
    ADD_FAILURE() << "no installation " << Text::ToUtf8(displayName);
    return -1;
}

void Runner::Choose(const std::wstring& root, std::initializer_list<std::wstring> versions, TBDSPlatform platform,
                    bool removeOld, const std::wstring& uniGuiFolder) {
    Choices.RootFolder = root;
    Choices.Versions.clear();
    for (const std::wstring& name : versions) Choices.Versions.push_back({InstallationOf(name), name});
    Choices.Platform = platform;
    Choices.PlatformText = platform == bpWin64 ? L"Win64" : L"Win32";
    Choices.RemoveOld = removeOld;
    Choices.UniGuiFolder = uniGuiFolder;
}

std::vector<std::wstring> Concat(std::initializer_list<std::vector<std::wstring>> parts) {
    std::vector<std::wstring> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Ini is declared before Harness and Frm, so config.ini is in place before the window opens and
// outlives it.
Wizard::Wizard(const char* configIni) : Ini(std::string(configIni)) { Frm = Harness.Open(); }

int Wizard::LineOf(const std::wstring& displayName) const {
    for (int i = 0; i < Frm->chkDelphiVersion->Count(); ++i)
        if (Frm->chkDelphiVersion->Item(i) == displayName) return i;
    ADD_FAILURE() << "no line " << Text::ToUtf8(displayName);
    return -1;
}

// A failed ASSERT here returns from this function only; the calling test carries on. Lines are
// only ticked, so those already ticked stay so.
void Wizard::ToInstallation(const std::wstring& root, std::initializer_list<int> lines, int platform, bool removeOld,
                            const std::wstring& uniGuiFolder) {
    Frm->Wizard->Button(K::bkNext)->Click();
    ASSERT_EQ(Frm->wzPageConfiguration, Frm->Wizard->ActivePage());
    Frm->edtDiretorio->SetText(root);
    Frm->edtDirUnigui->SetText(uniGuiFolder);
    for (int line : lines) Frm->chkDelphiVersion->SetChecked(line, true);
    Frm->cmbPlatform->SetItemIndex(platform);
    Frm->ckbRemoverArquivosAntigos->SetChecked(removeOld);
    Frm->Wizard->Button(K::bkNext)->Click();
    ASSERT_EQ(Frm->wzPageInstalation, Frm->Wizard->ActivePage());
}

void Wizard::Run() {
    Frm->btnInstalar->Click();
    PumpMessages(50);
}

bool Wizard::Enabled(ui::TWizardButtonKind kind) const { return Frm->wzPageInstalation->ButtonEnabled(kind); }

WhenReady::WhenReady(std::function<bool()> ready, std::function<void()> act) {
    // Started in the body, not the initializer list: FStop is declared after FThread and must be
    // initialized before the thread reads it. The task runs at most once, and not at all if the
    // condition stays false for 60 seconds.
    FThread = std::thread([this, ready = std::move(ready), act = std::move(act)] {
        const ULONGLONG end = GetTickCount64() + 60000;
        while (!FStop && GetTickCount64() < end) {
            if (ready()) {
                act();
                return;
            }
            Sleep(20);
        }
    });
}

// Ends the polling but waits for a task already under way, so whatever the two functions capture
// by reference must outlive this object.
WhenReady::~WhenReady() {
    FStop = true;
    if (FThread.joinable()) FThread.join();
}

std::vector<std::pair<std::wstring, std::wstring>> UserValues(const std::wstring& keyPath) {
    std::vector<std::pair<std::wstring, std::wstring>> values;
    // A missing key and a key without values both give an empty list; UserKeyExists tells them
    // apart.
    auto key = RegKey::TryOpen(HKEY_CURRENT_USER, keyPath);
    if (!key) return values;
    for (const auto& v : key->Values()) values.emplace_back(v.Name, v.AsText());
    return values;
}

bool UserKeyExists(const std::wstring& keyPath) { return RegKey::KeyExists(HKEY_CURRENT_USER, keyPath); }

}  // namespace RunTests
