/*
 * Binds the settings to keys of a settings store, writes them back, and opens the program's
 * database with them. StartKespConfig fills the process-wide object and then loads the database
 * description; GetKespConfig is for use after that. Save moves the values into the store's tree
 * before the store writes its file. OpenKespDatabase joins a database description with the user
 * and password of the settings.
 */
#include "kesp/acquisition/VKespConfig.h"

#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/options/OptionSecrets.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dblib/ServerPassword.h"
#include "dblib/dblib/VIBDatabase.h"
#include "kesp/acquisition/ControlSource.h"

#include <filesystem>
#include <optional>

const wchar_t* const KespPasswordPlace =
    L"Задайте его ключом DatabasePassword в настройках программы (файл .realtime папки настроек): пароль, который "
    L"программа brenk дала учётной записи, подготовив сервер.";

namespace
{
// The application user of the installation. Its password has no default: each installation's own is configured.
const std::wstring DefaultDatabaseUser = L"VELTA";
constexpr std::int32_t DefaultControlPort = 2424;
constexpr std::int32_t DefaultCoordServerPort = 12500;
constexpr std::int32_t DefaultCoordServerClients = 32;
constexpr std::int32_t DefaultCoordDatagramPort = 15998;
constexpr std::int32_t DefaultSensorPort = 12345;
} // namespace

// A null store makes KeyIn return empty keys, so this object holds the defaults and its Save
// writes no file.
VKespConfig::VKespConfig() : VKespConfig(nullptr) {}

namespace
{
// Without a store every value takes its default and the keys stay empty.
std::wstring KeyIn(const std::shared_ptr<VFileConfig>& store, const wchar_t* key)
{
    return store ? key : L"";
}
} // namespace

// The member name is also the key: KESP_VALUE(SensorPort, DefaultSensorPort) becomes
// SensorPort(KeyIn(store, L"SensorPort"), DefaultSensorPort, store, true). Renaming a member
// therefore changes its key, and a value saved under the old one is no longer found. The last
// argument is false for DatabaseUser and DatabasePassword, which Save leaves out.
#define KESP_VALUE(name, defaultValue) name(KeyIn(store, L"" #name), defaultValue, store, true)
#define KESP_UNSAVED(name, defaultValue) name(KeyIn(store, L"" #name), defaultValue, store, false)

// Within the initialisers store means the parameter; the member of that name is declared after the
// bound values and is not yet built when they are read. startedByControl and Database are given a
// value alone, without key or store. database gets an object at once, so the pointer is not null
// before LoadDatabase.
VKespConfig::VKespConfig(std::shared_ptr<VFileConfig> store)
    : KESP_VALUE(CompactMode, false), KESP_VALUE(AllOvrsTogether, false), KESP_VALUE(ExpandedMode, false),
      KESP_VALUE(Maximized, true), KESP_VALUE(BuildRoutes, false), KESP_VALUE(BuildStations, false),
      KESP_VALUE(IndicateOptSwitches, true), KESP_VALUE(ConfirmCoord, false), KESP_VALUE(CommitStopRide, true),
      KESP_VALUE(DebugLogging, true), KESP_VALUE(PrintingGeometry, false), KESP_VALUE(PrintingExtra, false),
      KESP_VALUE(PrintingExtra2330, false), KESP_VALUE(SensorCoord, true), KESP_VALUE(ExtraChrouteKeepGoing, true),
      KESP_VALUE(StartFromButton, true), KESP_VALUE(ImmediateChroute, false), KESP_VALUE(ExpressBell, false),
      KESP_VALUE(RestrictionBell, false), KESP_VALUE(ControlMessages, false), KESP_VALUE(WindowWidth, -1),
      KESP_VALUE(WindowHeight, -1), KESP_VALUE(StartRideWinWidth, -1), KESP_VALUE(StartRideWinHeight, -1),
      KESP_VALUE(DataSource, 0), KESP_VALUE(LogSyncMessages, false), KESP_VALUE(ChrouteButton, 1),
      KESP_VALUE(PacketFormat, 0), KESP_VALUE(IndicateOvrs, 0), KESP_VALUE(TypeOfTrail, -1),
      KESP_VALUE(ChrouteWriteImmediately, true), KESP_VALUE(StartKMS, true), KESP_VALUE(StartStation, false),
      KESP_VALUE(StartSwitch, false), KESP_VALUE(StartPicket, false), KESP_VALUE(StartBridge, false),
      KESP_VALUE(WaySelection, L""), KESP_VALUE(INMFilePath, L""), KESP_VALUE(MCHFilePath, L""),
      startedByControl(false), KESP_VALUE(AutoStartConfirmCoord, true), KESP_VALUE(ErrorMsgbox, false),
      KESP_VALUE(Recv1, L""), KESP_VALUE(Recv2, L""), KESP_VALUE(Recv3, L""), KESP_VALUE(Recv4, L""),
      KESP_VALUE(Recv5, L""), KESP_VALUE(Recv6, L""), KESP_VALUE(Sensor, L""),
      KESP_VALUE(SensorPort, DefaultSensorPort),
      KESP_VALUE(ControlPort, DefaultControlPort), KESP_VALUE(ControlSenders, L""),
      KESP_VALUE(CoordServerAddress, L"0.0.0.0"), KESP_VALUE(CoordServerPort, DefaultCoordServerPort),
      KESP_VALUE(CoordServerMaxClients, DefaultCoordServerClients),
      KESP_VALUE(CoordDatagramPort, DefaultCoordDatagramPort),
      KESP_VALUE(BroadcastAddress, Utf8ToWString(ControlBroadcastAddress)),
      KESP_VALUE(BroadcastPort, std::int32_t{ControlBroadcastPort}), KESP_UNSAVED(DatabaseUser, DefaultDatabaseUser),
      KESP_UNSAVED(DatabasePassword, L""), store(store), Database(L""),
      database(std::make_shared<VRegisteredDatabase>())
{
}

#undef KESP_VALUE
#undef KESP_UNSAVED

bool VKespConfig::Save(std::wstring* refusal)
{
    WriteLog(LogLevelDebug, store ? L"KESP CONFIG = NOT NULL" : L"KESP CONFIG = NULL");
    // The order in which the values reach the tree. The copies of the settings in ride descriptions never write
    // themselves back, so the dialog size and the ride kind last chosen are written here, after the others.
    const VConfigValue<bool>* const flagsFirst[] = {
        &CompactMode,         &ExpandedMode, &AllOvrsTogether,       &Maximized,      &BuildRoutes,      &BuildStations,
        &IndicateOptSwitches, &ConfirmCoord, &CommitStopRide,        &DebugLogging,   &PrintingGeometry, &PrintingExtra,
        &PrintingExtra2330,   &SensorCoord,  &ExtraChrouteKeepGoing, &StartFromButton};
    // Values of one type can share a loop. A new KESP_VALUE needs a Save call of its own in this
    // function, or its changes do not reach the file.
    for (const auto* value : flagsFirst)
        value->Save();
    WindowWidth.Save();
    WindowHeight.Save();
    DataSource.Save();
    LogSyncMessages.Save();
    for (const auto* value :
         {&ChrouteWriteImmediately, &StartKMS, &StartStation, &StartSwitch, &StartPicket, &StartBridge})
        value->Save();
    ChrouteButton.Save();
    PacketFormat.Save();
    IndicateOvrs.Save();
    for (const auto* value : {&ImmediateChroute, &ExpressBell, &RestrictionBell, &ControlMessages})
        value->Save();
    for (const auto* value :
         {&WaySelection, &INMFilePath, &MCHFilePath, &Recv1, &Recv2, &Recv3, &Recv4, &Recv5, &Recv6, &Sensor})
        value->Save();
    AutoStartConfirmCoord.Save();
    ErrorMsgbox.Save();
    SensorPort.Save();
    ControlPort.Save();
    ControlSenders.Save();
    CoordServerAddress.Save();
    CoordServerPort.Save();
    CoordServerMaxClients.Save();
    CoordDatagramPort.Save();
    BroadcastAddress.Save();
    BroadcastPort.Save();
    StartRideWinWidth.Save();
    StartRideWinHeight.Save();
    TypeOfTrail.Save();
    std::wstring reason;
    // Without a store there is no file to write, which counts as success. The file is written
    // once, after the values are in the tree, and refusal is touched only on failure.
    if (!store || store->Save(&reason))
        return true;
    WriteLog(LogLevelError, L"Не удалось сохранить настройки KESP: " + reason);
    if (refusal)
        *refusal = reason;
    return false;
}

void VKespConfig::LoadDatabase(const std::wstring& fileName)
{
    // found tells whether this file has the key, so it is cleared first; without the key the
    // earlier text stays and is parsed again.
    Database.found = false;
    const VFileConfig file(fileName);
    if (HasText(file.tree, L"Database"))
    {
        Database.value = GetTextRef(file.tree, L"Database");
        Database.found = true;
    }
    // A new object is made instead of changing the old one, so copies of the settings taken
    // earlier keep the description they were made with. If parsing throws, database still points
    // to the previous description.
    database = std::make_shared<VRegisteredDatabase>(ParseDatabaseString(Database.value));
}

std::vector<std::wstring> VKespConfig::GetReceivers() const
{
    std::vector<std::wstring> receivers;
    for (const auto* value : {&Recv1, &Recv2, &Recv3, &Recv4, &Recv5, &Recv6})
    {
        // Empty entries are left out, so a position in the result is not the number of the
        // setting: with only Recv2 and Recv5 filled, they come back at 0 and 1.
        if (!value->value.empty())
            receivers.push_back(value->value);
    }
    return receivers;
}

VKespConfig& GetKespConfig()
{
    return VKespConfig::CheckInitialized(VKespConfig::Instance());
}

VKespConfig& StartKespConfig(const std::wstring& configFolder)
{
    const std::filesystem::path folder(platform::ToPath(configFolder));
    VKespConfig& settings = VKespConfig::Instance();
    // The assignment fills the existing object, so references to it stay valid. It is marked as
    // filled before the databases file is read; an exception from LoadDatabase therefore leaves
    // the settings available through GetKespConfig.
    settings = VKespConfig(std::make_shared<VFileConfig>(platform::ToWide(folder / ".realtime")));
    VKespConfig::SetInitialized();
    settings.LoadDatabase(platform::ToWide(folder / ".databases"));
    return settings;
}

std::optional<std::string> OpenedDatabasePassword(const VKespConfig& settings, std::wstring* why)
{
    const std::optional<std::wstring> opened =
        OpenStoredPassword(L"DatabasePassword", settings.DatabasePassword.value, why);
    // Nothing means a stored password that did not open, which OpenKespDatabase must be able to
    // tell from an empty one.
    return opened ? std::optional<std::string>(WStringToString(*opened)) : std::nullopt;
}

bool OpenKespDatabase(VIBDatabase& connection, const VRegisteredDatabase& database, const VKespConfig& settings)
{
    const std::string path = WStringToString(database.path);
    const std::string user = WStringToString(settings.DatabaseUser.value);
    std::wstring why;
    const std::optional<std::string> opened = OpenedDatabasePassword(settings, &why);
    const std::string password = opened.value_or(std::string());
    // A description that names no database connects nothing: the connection logs that the descriptions are missing.
    if (database.server.empty() && path.empty())
        connection.Connect("", "", user.c_str(), password.c_str());
    else
    {
        const std::string server = WStringToString(database.server);
        // This refusal comes first: password is empty when opened holds nothing, so the next check
        // would report a missing password and lose the reason in why.
        if (!opened)
            RefuseUnopenedPassword(server, user, why, KespPasswordPlace);
        RefuseServerWithoutPassword(server, user, password, KespPasswordPlace);
        ConnectServerOrEmbedded(connection, server, path, user, password);
    }
    return connection.IsConnected();
}
