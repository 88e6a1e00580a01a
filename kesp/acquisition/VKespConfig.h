#pragma once

// The settings of the on-board program, bound to the settings file ".realtime" of the configuration folder, and
// the current database, described under the key "Database" of ".databases". One process-wide object lives on
// the GUI thread; every ride description holds a copy, bound to the same store, which the ride reads.

#include "baselib/singleton/VSingleton.h"
#include "dblib/dbfunc/VRegisteredDatabase.h"
#include "kesp/acquisition/VConfigValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VIBDatabase;

class VKespConfig : public VSingleton<VKespConfig>
{
public:
    static constexpr const char* SingletonClassName = "VKespConfig";

    // Every value with its default, key empty and no store.
    VKespConfig();
    // Every value read from the store under its key, or its default.
    explicit VKespConfig(std::shared_ptr<VFileConfig> store);

    // Writes the stored values into the store's tree and then the store's file. False when the file is not written,
    // the reason written to the program log and given in refusal when asked for.
    bool Save(std::wstring* refusal = nullptr);
    // Takes the description under "Database" of the file (the previous one when the key is missing) as the
    // current database; a description that does not parse throws "Ошибка разбора строки: ...".
    void LoadDatabase(const std::wstring& fileName);
    // Recv1 to Recv6 in order, without the empty ones.
    std::vector<std::wstring> GetReceivers() const;

    VConfigValue<bool> CompactMode;
    VConfigValue<bool> AllOvrsTogether;
    VConfigValue<bool> ExpandedMode;
    VConfigValue<bool> Maximized;
    VConfigValue<bool> BuildRoutes;
    VConfigValue<bool> BuildStations;
    VConfigValue<bool> IndicateOptSwitches;
    VConfigValue<bool> ConfirmCoord;
    VConfigValue<bool> CommitStopRide;
    VConfigValue<bool> DebugLogging;
    VConfigValue<bool> PrintingGeometry;
    VConfigValue<bool> PrintingExtra;
    VConfigValue<bool> PrintingExtra2330;
    VConfigValue<bool> SensorCoord;
    VConfigValue<bool> ExtraChrouteKeepGoing;
    VConfigValue<bool> StartFromButton;
    VConfigValue<bool> ImmediateChroute;
    VConfigValue<bool> ExpressBell;
    VConfigValue<bool> RestrictionBell;
    VConfigValue<bool> ControlMessages;
    VConfigValue<std::int32_t> WindowWidth;
    VConfigValue<std::int32_t> WindowHeight;
    VConfigValue<std::int32_t> StartRideWinWidth;
    VConfigValue<std::int32_t> StartRideWinHeight;
    // 0 network, 1 measurement file read at full speed, 2 measurement file replayed at ride speed.
    VConfigValue<std::int32_t> DataSource;
    VConfigValue<bool> LogSyncMessages;
    VConfigValue<std::int32_t> ChrouteButton;
    VConfigValue<std::int32_t> PacketFormat;
    VConfigValue<std::int32_t> IndicateOvrs;
    VConfigValue<std::int32_t> TypeOfTrail;
    VConfigValue<bool> ChrouteWriteImmediately;
    VConfigValue<bool> StartKMS;
    VConfigValue<bool> StartStation;
    VConfigValue<bool> StartSwitch;
    VConfigValue<bool> StartPicket;
    VConfigValue<bool> StartBridge;
    VConfigValue<std::wstring> WaySelection;
    VConfigValue<std::wstring> INMFilePath;
    VConfigValue<std::wstring> MCHFilePath;
    // Set in a ride description's copy when the control source started the ride; never stored.
    VConfigValue<bool> startedByControl;
    VConfigValue<bool> AutoStartConfirmCoord;
    VConfigValue<bool> ErrorMsgbox;
    VConfigValue<std::wstring> Recv1;
    VConfigValue<std::wstring> Recv2;
    VConfigValue<std::wstring> Recv3;
    VConfigValue<std::wstring> Recv4;
    VConfigValue<std::wstring> Recv5;
    VConfigValue<std::wstring> Recv6;
    VConfigValue<std::wstring> Sensor;
    // The TCP port of the measuring computer at Sensor.
    VConfigValue<std::int32_t> SensorPort;
    // The UDP port of the control packets.
    VConfigValue<std::int32_t> ControlPort;
    // The addresses whose control packets are taken, separated by ",", ";" or blanks; empty takes every sender.
    VConfigValue<std::wstring> ControlSenders;
    // The coordinate server: the address it listens on, its TCP port and the most clients it serves at once.
    VConfigValue<std::wstring> CoordServerAddress;
    VConfigValue<std::int32_t> CoordServerPort;
    VConfigValue<std::int32_t> CoordServerMaxClients;
    // The UDP port of the addressees Recv1 to Recv6 that take the coordinate datagrams.
    VConfigValue<std::int32_t> CoordDatagramPort;
    // Where the broadcasts for the control source go: every host of the local network unless set.
    VConfigValue<std::wstring> BroadcastAddress;
    VConfigValue<std::int32_t> BroadcastPort;
    // The application user of every database connection of the program. Read from the store when given there,
    // never written back and never logged, so the password stays where the installation put it.
    VConfigValue<std::wstring> DatabaseUser;
    VConfigValue<std::wstring> DatabasePassword;

    std::shared_ptr<VFileConfig> store;
    // The description text of the current database; not bound to the store.
    VConfigValue<std::wstring> Database;
    // Shared by every copy of the settings.
    std::shared_ptr<VRegisteredDatabase> database;
};

// The process-wide settings once start-up has filled them; before that the "not initialised" error.
VKespConfig& GetKespConfig();
// Start-up: the settings from ".realtime" of the folder become the process-wide object, which is marked as filled,
// and the current database is read from ".databases" of the folder.
VKespConfig& StartKespConfig(const std::wstring& configFolder);

// Where the user sets the application user's password of the settings: the key DatabasePassword of ".realtime",
// sealed with the user's key (calclib/options/OptionSecrets.h) or in the clear; it has no default.
extern const wchar_t* const KespPasswordPlace;
// The password of the settings in the local code page, opened when sealed; nothing when a sealed one does not open,
// with the reason in why when it is given.
std::optional<std::string> OpenedDatabasePassword(const VKespConfig& settings, std::wstring* why = nullptr);
// Connects to the registered database's server and path (a path without a server through the embedded engine, which
// is given no password) as the application user of the settings; true when the connection holds a database. A
// server without a configured password (or with a sealed one that does not open) is refused with a VSimpleException
// naming KespPasswordPlace. Attach failures are the connection's exceptions.
bool OpenKespDatabase(VIBDatabase& connection, const VRegisteredDatabase& database, const VKespConfig& settings);
