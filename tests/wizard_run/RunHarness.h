// What the end-to-end runs share: a product folder as the maker ships it, the wizard's window with its
// own installation run, log files read back, and line patterns to compare them with.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RecordingRunObserver.h"
#include "TestSupport.h"
#include "WizardHarness.h"
#include "ide/BorRADToolInstallations.h"
#include "install/InstallationRun.h"
#include "wizard/FrmPrincipal.h"

namespace RunTests {

// Matches any number of lines (none included) in ExpectLines.
extern const std::wstring AnyLines;

// root\Sources with the sample units, an empty root\Packages and root\tarvex, in a fresh temporary folder.
class ProductFolder {
public:
    ProductFolder();
    // The root folder as the root folder box holds it: with a trailing backslash.
    std::wstring Root() const { return FFolder.Path() + L"\\"; }
    std::wstring operator/(const std::wstring& relative) const { return Root() + relative; }
    // The log files under root\Log, oldest first.
    std::vector<std::wstring> LogFiles() const;

private:
    TestSupport::TempFolder FFolder{L"produto tarvex"};
};

// The lines of a log file (ANSI, CR LF after every line).
std::vector<std::wstring> ReadLog(const std::wstring& path);
// Whether any log file under root\Log holds the line; false while the run is writing the file it reads.
bool LogHas(const ProductFolder& product, const std::wstring& line);
// Compares lines with a pattern whose AnyLines entries match any run of lines; reports both on mismatch.
void ExpectLines(const std::vector<std::wstring>& actual, const std::vector<std::wstring>& pattern);
// The five header lines of a version's log.
std::vector<std::wstring> Header(const TfrmPrincipal& frm, const std::wstring& root, const std::wstring& displayName,
                                 int index, const std::wstring& platformText);
std::vector<std::wstring> Header(const std::wstring& root, const std::wstring& displayName, int index,
                                 const std::wstring& platformText);
std::vector<std::wstring> Concat(std::initializer_list<std::vector<std::wstring>> parts);

// The window with its own installation run and scripted dialogs; config.ini as given.
struct Wizard {
    explicit Wizard(const char* configIni);
    TestSupport::ConfigIniBesideExecutable Ini;
    TestSupport::WizardHarness Harness;
    std::unique_ptr<TfrmPrincipal> Frm;

    // Moves to the Installation page with the lines ticked and the root folder, the platform entry, the
    // removal check box and the uniGUI folder set as given on the Configuration page.
    void ToInstallation(const std::wstring& root, std::initializer_list<int> lines, int platform,
                        bool removeOld = true, const std::wstring& uniGuiFolder = L"");
    // Presses the run button and lets the window settle.
    void Run();
    // The line of the check list that shows a display name.
    int LineOf(const std::wstring& displayName) const;
    bool Enabled(ui::TWizardButtonKind kind) const;
};

// The installation run itself, with no window: the installations found, their compilers hooked to the run, a
// recording observer, and the choices a test makes.
struct Runner {
    explicit Runner(TTipoInstalacao kind);
    TBorRADToolInstallations Installations;
    TestSupport::RecordingRunObserver Observer;
    TInstallationRun Run{Observer};
    TInstallChoices Choices;

    // The installation the wizard shows by that name (-1, and a failure, when there is none).
    int InstallationOf(const std::wstring& displayName) const;
    // The choices: the root folder, the versions by display name (in the given order), the platform, removal and
    // uniGUI folder.
    void Choose(const std::wstring& root, std::initializer_list<std::wstring> versions, TBDSPlatform platform,
                bool removeOld = true, const std::wstring& uniGuiFolder = L"");
    void Go() { Run.RunInstallation(Installations, Choices); }
};

// Runs a task on a second thread once a condition holds (polled), so a test can act while the window's
// thread waits for the compiler. Joined on destruction.
class WhenReady {
public:
    WhenReady(std::function<bool()> ready, std::function<void()> act);
    ~WhenReady();
    WhenReady(const WhenReady&) = delete;
    WhenReady& operator=(const WhenReady&) = delete;

private:
    std::thread FThread;
    std::atomic<bool> FStop{false};
};

// The value names and data of a per-user key (empty when it is missing).
std::vector<std::pair<std::wstring, std::wstring>> UserValues(const std::wstring& keyPath);
bool UserKeyExists(const std::wstring& keyPath);

}  // namespace RunTests
