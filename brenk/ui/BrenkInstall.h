#pragma once

// The install command of the database editor ("brenk install"): prepares the local Firebird server for the suite.
// The application user VELTA gets the administrator flag when the server lists it, or is created with the
// application password (with the flag on a Firebird 3 server). When the descriptions hold no application password,
// the user is created with a new random one, stored sealed in the descriptions and shown once in a box titled
// InstallPasswordTitle; the password of an existing user is never changed, and a box of the same title tells where to
// set it when the descriptions hold none that opens the user. The service account and the application
// password are the settings of the database descriptions (".databases", ServiceAccountSetting.h and DatabaseOpening.h);
// no window but the message boxes is shown and no program log is opened.

#include <string>
#include <vector>

class wxConfigBase;

// The exit codes of the command.
inline constexpr int InstallDone = 0;
// The user could not be listed, created or given its flag: the server's error was shown.
inline constexpr int InstallFailed = 1;
// No local server accepts the administrator (the code of a failed start).
inline constexpr int InstallNoLocalServer = 3;

inline constexpr const wchar_t* NoLocalServerMessage =
    L"Не найден локальный сервер баз данных! Если требуется работа с локальными базами, установите и запустите "
    L"сервер и выполните команду 'brenk.exe install' для его настройки.";

// The title of the box that shows the new password of the application user once, or tells that the descriptions have
// none that opens the existing user.
inline constexpr const wchar_t* InstallPasswordTitle = L"Пароль учётной записи VELTA";

// Whether the command line (the program first) asks for the install command: exactly one argument "install".
bool IsInstallCommandLine(const std::vector<std::wstring>& arguments);

// Runs the command with the accounts of the descriptions; every message is shown in a box titled "Ошибка" and
// written to the standard error. Returns the exit code.
int RunInstallCommand(wxConfigBase& descriptions);
// The same with the descriptions of the settings folder.
int RunInstallCommand();
