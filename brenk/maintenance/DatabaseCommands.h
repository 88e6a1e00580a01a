#pragma once

// The database editor's commands on database files: creation from the scripts, backup, check (validation),
// restore, repair, the header of a Firebird file, and the settings of the current database. Each takes the main
// window as the parent of its dialogs and the window's context; what a command does not catch reaches the main
// loop's handlers.

#include <string>

class VIBDatabase;
class VProgressInterface;
class wxConfigBase;
class wxWindow;
struct VMaintenanceContext;
struct VRegisteredDatabase;

// "Создать и подключить БД".
void CreateDatabaseCommand(wxWindow* parent, VMaintenanceContext& context);
// The boxes that tell a finished backup and a finished restore (the restored database file follows the text).
inline constexpr const wchar_t* BackupDoneText = L"Резервное копирование БД завершено.";
inline constexpr const wchar_t* RestoreDoneText = L"БД восстановлена из резервной копии в файл:\n";

// "Создать резервную копию БД"; a backup written ends with the box BackupDoneText.
void BackupDatabaseCommand(wxWindow* parent, VMaintenanceContext& context);
// "Проверить БД"; the file dialog starts in the data folder, where the first-run database lies.
void CheckDatabaseCommand(wxWindow* parent, VMaintenanceContext& context);
// "Настройка базы".
void DatabaseSettingsCommand(wxWindow* parent, VMaintenanceContext& context);
// "Восстановить БД из резервной копии"; a restore done ends with the box RestoreDoneText and the new file.
void RestoreDatabaseCommand(wxWindow* parent, VMaintenanceContext& context);
// "Исправить ошибки БД".
void RepairDatabaseCommand(wxWindow* parent, VMaintenanceContext& context);
// "Информация о файле Firebird".
void FirebirdFileInfoCommand(wxWindow* parent);

// Builds the structure (create.sql) and the reference data (insert.sql) of the attached new database, each in a
// transaction of its own. The first failing stage is rolled back and the half-built database file deleted on the
// server; its error goes on. The progress is optional.
void BuildDatabaseFromScripts(VIBDatabase& database, const std::string& sqlFolder, VProgressInterface* progress);

// The description a new database starts from: "Новая база" on "localhost", no backup and no check interval.
VRegisteredDatabase NewDatabaseDescription();
// Writes the description under "Database" and appends it as the first numbered key ("Database1", ...) that the
// list does not hold yet.
void RegisterNewDatabase(wxConfigBase& list, const VRegisteredDatabase& description);
// Writes the description under "Database" and over the first numbered entry of the same name, if any.
void UpdateRegisteredDatabase(wxConfigBase& list, const VRegisteredDatabase& description);
// "Редактор БД <version[date]> [<name>]".
std::wstring EditorTitle(const std::wstring& databaseName);
