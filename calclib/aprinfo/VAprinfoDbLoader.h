#pragma once

// Pieces shared by the database loaders of the a-priori data: the period condition of versioned passport
// tables, the reporting of a failed query into the container, fields and way coordinates read from result
// rows, the approach sections of bridges and tunnels, and the short text of a way coordinate.

#include "baselib/settings/DeveloperSettings.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/aprinfo/records/VAprinfoParameter.h"
#include "calclib/aprinfo/records/VAprinfoRecords.h"
#include "dblib/dblib/VIBDataHandler.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class VAprinfo;
class VIBDatabase;
struct VIBTransaction;

// "(alias.adm_way_id = id and alias.start_date <= 'date' and alias.end_date >= 'date')"; the way part only
// for an identifier that is not negative. The date is program-made ISO text, never text from outside.
std::wstring MakePeriodCondition(const std::wstring& alias, const std::wstring& date, std::int64_t wayId);
// The connection's last error text as wide text.
std::wstring GetDatabaseErrorText(const VIBDatabase& database);
// "Ошибка БД: " statement "\n\n" error.
std::wstring FormatDatabaseError(const std::wstring& statement, const std::wstring& errorText);
// The date of a result field; the unset date for NULL.
VDateTime ReadDate(const VIBDataHandlerParameter& result, std::size_t row, std::size_t column);
// Kilometre (integer) and metre (double narrowed to float) of a result row.
VWayCoord ReadWayCoord(const VIBDataHandlerParameter& result, std::size_t row, std::size_t kmColumn,
                       std::size_t metreColumn);
// The two approach records (value 2) before and after a structure [begin, end]: 200 m for a structure
// shorter than 100 m, 500 m otherwise, none for one shorter than 25 m.
std::vector<VAprinfoIndexRecord> MakeApproachSections(double begin, double end);
// "km:metre", the metre rounded half away from zero.
std::wstring FormatWayCoord(const VWayCoord& coord);

// Runs one loader query in the caller's transaction. The statement is converted to the local code page;
// params carry every text that comes from outside the program. A failure is appended to the container's
// message (FormatDatabaseError and a line feed) with its error flag set, and gives an empty result: the load
// goes on.
VIBDataHandlerParameter RunAprinfoQuery(VAprinfo& aprinfo, VIBDatabase& database, VIBTransaction& transaction,
                                        const std::wstring& statement, const std::vector<VIBField>& params = {});
// Files the value pair of one check-section type of a result row: nothing when the value field is NULL,
// else a copy of the record with mo from the value column and sko from the second column (0 when NULL) is
// appended to the list of the type. A type without a list is an internal error (std::out_of_range).
void AddControlAreaValues(VAprinfoControlAreaRecord record,
                          std::map<std::int32_t, VAprinfoParameter<VAprinfoControlAreaRecord>>& checkSections,
                          std::int32_t type, const VIBDataHandlerParameter& result, std::size_t row, std::size_t column,
                          std::size_t secondColumn);
