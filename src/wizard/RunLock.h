// One installation or undo at a time for a user: the wizard holds the lock while it is open, an unattended
// installation or undo while it runs. Two runs at once would share a log and a snapshot file and take each
// other's changes for the IDE's own settings.
#pragma once
#include <optional>

#include "platform/UserRunLock.h"

// The lock's name (TUserRunLock adds the user's SID).
inline constexpr wchar_t kRunLockName[] = L"QZInstaller.Run";

// Takes the lock; nothing when another wizard, installation or undo of the user holds it.
inline std::optional<TUserRunLock> TakeRunLock() { return TUserRunLock::TryTake(kRunLockName); }

// What the wizard shows and the command line prints when the lock is held.
inline constexpr wchar_t kRunLockHeldWizard[] =
    L"O instalador já está aberto: só uma instalação ou desfazer pode estar em andamento de cada vez.\r---\r"
    L"The installer is already running: only one installation or undo can be under way at a time.";
inline constexpr wchar_t kRunLockHeldConsole[] =
    L"Refused: another installation or undo of this user is under way (the installer is already running); start "
    L"again once it has ended.";
