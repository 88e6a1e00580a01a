#pragma once

// Functions over a connection that read the database's service tables and one-column query results.

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

class VIBDatabase;
struct VIBTransaction;

// The database identifier of srv_db_info; empty when not connected or when the table is empty.
std::wstring GetDatabaseId(VIBDatabase& database);
// The character set name, or "нет соединения с базой" when not connected.
std::wstring GetDatabaseCharacterSet(VIBDatabase& database);
// The highest EKASUI package version recorded (srv_ekasui); empty when there is none or when not connected, in
// which case the server is not asked.
std::wstring GetMaxEkasuiVersion(VIBDatabase& database);
// The folder of srv_local_folder through which the database's files are reached; empty when unknown.
std::wstring GetLocalFolder(VIBDatabase& database);
// Seven lines describing the database, each ended by "\n".
std::wstring GetDatabaseInfoText(VIBDatabase& database);

// The texts of a one-column query, one per row, read in a transaction of its own.
std::vector<std::wstring> SelectStrings(const boost::shared_ptr<VIBDatabase>& database, const std::wstring& sql);
// The same in the caller's transaction, appended to the texts.
void SelectStringsInto(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                       const std::wstring& sql, std::vector<std::wstring>& texts);
