// Replacing a file's contents in one step: the old contents survive every failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "TestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace {
// Names of the folder's entries in name order, "." and ".." left out.
std::vector<std::wstring> Entries(const std::wstring& folder) {
    std::vector<std::wstring> names;
    // Windows lists "." and ".." along with a folder's real entries, and they would spoil the
    // exact comparisons below.
    for (const auto& e : FileSystem::ListEntries(folder + L"\\*"))
        if (e.Name != L"." && e.Name != L"..") names.push_back(e.Name);
    // The order in which Windows lists a folder depends on the file system, so the names are
    // sorted before tests compare them with fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(AtomicFile, ReplacesTheContentsAndLeavesNoTemporaryFile) {
    TestSupport::TempFolder folder(L"atomic");
    const std::wstring file = folder / L"EnvOptions.proj";
    // The old text is longer than the new one, so a save that wrote over it without cutting the
    // file would leave a tail behind "new".
    TestSupport::WriteFileBytes(file, "old contents that are longer");
    // The replacement has to carry over the attributes of the file it replaces; a freshly created
    // file renamed into place would not be hidden.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN);

    AtomicFile::ReplaceContents(file, "new");

    EXPECT_EQ(TestSupport::ReadFileBytes(file), "new");
    EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::wstring>{L"EnvOptions.proj"});
}

// Goes through three ways to fail: a target held open by another handle, a read-only target and a
// missing target. After each one the folder must list just the original file, so a failed save has
// to clean up before it throws.
TEST(AtomicFile, AFailedReplaceLeavesTheOriginalAndRemovesTheTemporaryFile) {
    TestSupport::TempFolder folder(L"atomic");
    const std::wstring file = folder / L"EnvOptions.proj";
    TestSupport::WriteFileBytes(file, "original");

    {
        // Another program holds the file open without letting it be replaced, as a running IDE may.
        unique_hfile holder(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        // Without this handle the replace would go through and the next expectation would fail for
        // the wrong reason. It is closed at the end of the block, before the file is read back.
        ASSERT_TRUE(holder);
        EXPECT_THROW(AtomicFile::ReplaceContents(file, "replacement"), Win32Error);
    }
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "original");
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::wstring>{L"EnvOptions.proj"});

    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    try {
        AtomicFile::ReplaceContents(file, "replacement");
        FAIL() << "a read-only file was replaced";
    } catch (const Win32Error& e) {
        // The error has to keep the code Windows gave and name the target file, so that a caller
        // can tell the user which file could not be saved.
        EXPECT_EQ(e.Code(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_NE(e.Message().find(L"EnvOptions.proj"), std::wstring::npos) << e.what();
    }
    // Windows does not delete a read-only file, so the attribute is taken off again before the
    // temporary folder goes.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "original");
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::wstring>{L"EnvOptions.proj"});

    // ReplaceContents needs an existing target: a missing one is an error and is not created.
    // WriteContents, tested next, accepts both cases.
    EXPECT_THROW(AtomicFile::ReplaceContents(folder / L"missing.proj", "x"), Win32Error);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::wstring>{L"EnvOptions.proj"});
}

TEST(AtomicFile, WriteContentsCreatesAMissingFileInOneStepAndReplacesAnExistingOne) {
    TestSupport::TempFolder folder(L"atomic");
    const std::wstring file = folder / L"14032019093015.undo.json";

    AtomicFile::WriteContents(file, "first");
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "first");
    // Empty contents are a valid save: the file stays and its length becomes zero.
    AtomicFile::WriteContents(file, "");
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "");
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::wstring>{L"14032019093015.undo.json"});

    // The folder is not made: a missing one is the caller's mistake, and nothing is left behind.
    EXPECT_THROW(AtomicFile::WriteContents(folder / L"Log\\x.json", "x"), Win32Error);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::wstring>{L"14032019093015.undo.json"});
    // A folder in the file's place is refused, as ReplaceContents refuses it.
    CreateDirectoryW((folder / L"taken").c_str(), nullptr);
    EXPECT_THROW(AtomicFile::WriteContents(folder / L"taken", "x"), Win32Error);
    EXPECT_TRUE(FileSystem::DirectoryExists(folder / L"taken"));
}

TEST(AtomicFile, TheNextSaveRemovesTemporaryFilesThatEarlierSavesLeftBehindButNotOneBeingWritten) {
    TestSupport::TempFolder folder(L"atomic");
    const std::wstring file = folder / L"EnvOptions.proj";
    TestSupport::WriteFileBytes(file, "old");
    // Left by a process that has ended; and left by one whose process id now belongs to another process that
    // runs (ids are used again: its start time tells them apart), which must go all the same.
    DWORD ended = 0;
    {
        TestSupport::RunningProgram gone(TestSupport::FixtureProgram(L"idle_process"), L"0");
        ended = gone.ProcessId();
    }
    TestSupport::RunningProgram running(TestSupport::FixtureProgram(L"idle_process"), L"60");
    const unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, running.ProcessId()));
    ASSERT_TRUE(process);
    FILETIME created{}, exited{}, kernel{}, user{};
    ASSERT_TRUE(GetProcessTimes(process.get(), &created, &exited, &kernel, &user));
    const uint64_t start = (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    const std::wstring pid = std::to_wstring(running.ProcessId());
    const std::vector<std::wstring> stale = {L"EnvOptions.proj." + std::to_wstring(ended) + L"-3-123456.tmp",
                                             L"EnvOptions.proj." + pid + L"-1-" + std::to_wstring(start - 10000000) + L".tmp",
                                             L"EnvOptions.proj." + pid + L"-2-42.tmp"};
    // The running process's own save, between writing its temporary file and renaming it.
    const std::wstring busy = L"EnvOptions.proj." + pid + L"-3-" + std::to_wstring(start) + L".tmp";
    // Being written now by a process that the check cannot tell from a gone one: shared with no one, it cannot go.
    const std::wstring held = L"EnvOptions.proj." + std::to_wstring(ended) + L"-9-1.tmp";
    const std::vector<std::wstring> others = {L"EnvOptions.proj.bak", L"Other.proj." + std::to_wstring(ended) + L"-1-1.tmp",
                                              L"EnvOptions.proj.x-1-1.tmp", L"EnvOptions.proj.tmp"};
    for (const auto& name : stale) TestSupport::WriteFileBytes(folder / name, std::string(1 << 20, 'x'));
    for (const auto& name : {busy, held}) TestSupport::WriteFileBytes(folder / name, "being written");
    for (const auto& name : others) TestSupport::WriteFileBytes(folder / name, "not ours");
    const unique_hfile writer(CreateFileW((folder / held).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer);

    AtomicFile::ReplaceContents(file, "new");

    EXPECT_EQ(TestSupport::ReadFileBytes(file), "new");
    for (const auto& name : stale) EXPECT_FALSE(FileSystem::FileExists(folder / name)) << Text::ToUtf8(name);
    for (const auto& name : {busy, held}) EXPECT_TRUE(FileSystem::FileExists(folder / name)) << Text::ToUtf8(name);
    for (const auto& name : others) EXPECT_TRUE(FileSystem::FileExists(folder / name)) << Text::ToUtf8(name);
}

TEST(AtomicFile, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewContents) {
    TestSupport::TempFolder folder(L"atomic");
    const std::wstring file = folder / L"EnvOptions.proj";
    // The two contents differ in both letter and length, 1,048,576 bytes of A against 716,800 of
    // B, so a cut-off or mixed file equals neither.
    const std::string a(1 << 20, 'A'), b(700 << 10, 'B');
    TestSupport::WriteFileBytes(file, a);
    // Counts the entries besides the target: the target and one leftover give 2 - 1 = 1. It relies
    // on the target being there.
    auto temporaries = [&] { return Entries(folder.Path()).size() - 1; };

    // The fixed seed repeats the same series of delays on every run, although the moment each kill
    // lands still depends on the machine.
    std::mt19937 random(16);
    int leftBehind = 0;
    for (int kill = 0; kill < 40; ++kill) {
        TestSupport::RunningProgram saver(TestSupport::FixtureProgram(L"atomic_saver"), L"\"" + file + L"\"");
        // Once its saves are under way (a temporary file of its own exists), end it after a random time: within a
        // write, a flush, a rename or between two saves.
        const std::wstring own = L"EnvOptions.proj." + std::to_wstring(saver.ProcessId()) + L"-";
        // The prefix ends in a dash, so process 12 is not mistaken for process 123, and leftovers
        // of savers with other ids do not count as this one's.
        auto saving = [&] {
            for (const auto& name : Entries(folder.Path()))
                if (Text::StartsWith(name, own)) return true;
            return false;
        };
        // Polls up to 5000 times with a sleep of at least 1 ms; if nothing shows up by then, the
        // kill goes ahead anyway.
        for (int wait = 0; wait < 5000 && !saving(); ++wait) Sleep(1);
        Sleep(std::uniform_int_distribution<DWORD>(0, 40)(random));
        saver.Terminate();

        const std::string now = TestSupport::ReadFileBytes(file);
        EXPECT_TRUE(now == a || now == b) << "kill " << kill << ": " << now.size() << " bytes";
        // Counts the rounds that end with some temporary file in the folder, not the files
        // themselves.
        if (temporaries() > 0) ++leftBehind;
    }
    EXPECT_GT(leftBehind, 0) << "no kill landed within a save";

    // By now the savers have been terminated, so one ordinary save must clear whatever they left
    // in the folder.
    AtomicFile::ReplaceContents(file, "final");
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "final");
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::wstring>{L"EnvOptions.proj"});
}

TEST(AtomicFile, AFullDiskLeavesTheFileAsItWasAndNoTemporaryFile) {
    wchar_t drive[16] = {};
    // The variable holds the drive without a trailing backslash, which is added here. An unset
    // variable or an absent drive skips the test.
    if (!GetEnvironmentVariableW(L"QZ_FULL_DISK_DRIVE", drive, 16) || !FileSystem::DirectoryExists(std::wstring(drive) + L"\\"))
        GTEST_SKIP() << "no small drive to fill: ./run test maps a 2 MB tmpfs as QZ_FULL_DISK_DRIVE where the machine allows mounting";
    // The process id keeps test runs that share the drive at the same time out of each other's
    // folder.
    const std::wstring folder = std::wstring(drive) + L"\\atomic-full-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(FileSystem::ForceDirectories(folder));
    const std::wstring file = folder + L"\\EnvOptions.proj";
    const std::string old(100 << 10, 'o');
    TestSupport::WriteFileBytes(file, old);

    // Fill the drive to its last byte.
    const std::wstring filler = folder + L"\\filler.bin";
    {
        unique_hfile handle(CreateFileW(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(handle);
        const std::string chunk(4096, 'f');
        DWORD wrote = 0;
        // A full disk can show as a failed call or as a short write, so both end the loop.
        while (WriteFile(handle.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &wrote, nullptr) && wrote == chunk.size()) {
        }
        // Up to 4095 bytes may still be free when a whole chunk no longer fits; single bytes use
        // them up. The loop variable stays 1, so only a write that fails ends it.
        for (DWORD one = 1; one && WriteFile(handle.get(), chunk.data(), 1, &wrote, nullptr) && wrote == 1;) {
        }
    }

    try {
        AtomicFile::ReplaceContents(file, std::string(1 << 20, 'n'));
        ADD_FAILURE() << "a save onto a full disk succeeded";
    } catch (const Win32Error& e) {
        // Windows has two error codes for a full disk, and either is accepted.
        EXPECT_TRUE(e.Code() == ERROR_DISK_FULL || e.Code() == ERROR_HANDLE_DISK_FULL) << e.what();
    }
    EXPECT_EQ(TestSupport::ReadFileBytes(file), old);
    EXPECT_EQ(Entries(folder), (std::vector<std::wstring>{L"EnvOptions.proj", L"filler.bin"}));

    // With room again the next save goes through and leaves nothing else.
    FileSystem::RemoveFile(filler);
    AtomicFile::ReplaceContents(file, "new");
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "new");
    EXPECT_EQ(Entries(folder), std::vector<std::wstring>{L"EnvOptions.proj"});
    // This folder is not a TempFolder, so the test deletes it itself.
    TestSupport::DeleteTree(folder);
}
