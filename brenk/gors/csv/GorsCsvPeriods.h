#pragma once

// The periods of the tables that the GORS passport CSV import writes, brought up to date before its rows go in, and
// the days of the dates that it compares.

#include "brenk/gors/csv/GorsCsvRecords.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class VIBDatabase;
class VIBField;
struct VIBTransaction;

std::chrono::year_month_day DayOf(const VDateTime& value);
std::chrono::year_month_day DayOf(const VIBField& field);
// "YYYY-MM-DD".
std::string DayText(const std::chrono::year_month_day& day);

// Brings the key's period up to date in the transaction: a way without a period of the table (and train type)
// gets one with the dates of its distance-section period valid today (1970-01-01 to 9999-12-31 without one); a
// latest period that has ended gets a new one after it, so that today's rows have a period. False with the error
// text, or with the failure logged, when a query or the insert fails or several periods end last. Today is the day
// the run began, as UpdatePeriods takes it, never the clock's of the moment.
bool UpdatePeriod(VIBDatabase& database, VIBTransaction& transaction, const PeriodKey& key,
                  const std::vector<WayDistanceRecord>& records, std::wstring& error,
                  const std::chrono::year_month_day& today);
// Brings every key's period up to date as UpdatePeriod does, the latest periods of a table (and train type) read at
// once for all its ways (each way's own query where that fails); the errors go to the log. atKey runs before each
// key. The ids of the keys' periods valid today that the reads and inserts gave: the latest period when it alone holds
// today, the one made; a key left out is found by its rows' period query. Today is the day the run began, which its
// rows' period subqueries take; each way's own query where the reads fail goes by the same day. The ways that the
// keys make new periods of are taken first, in the order of their ids, each for the first of its keys (atTake runs
// before), so that two imports at once never hold each a way that the other waits for: the one that takes the first
// way they share takes the others they share too, and only the other one is refused them. The ways that go into their
// latest period (which has not ended) are taken so too: another program's hold of such a way (the editor's unsaved
// edit) refuses it after a moment's wait, and the ways refused so are added to waysRefused, when given, for the
// caller to leave their rows, which would wait for that program at every statement; a take that the database refuses
// while the connection holds is logged and refuses its way so too. Where the reads ahead fail, each way's own query
// and take give the same ids, refusals and periods as the reads ahead would.
std::map<PeriodKey, std::int64_t> UpdatePeriods(VIBDatabase& database, VIBTransaction& transaction,
                                                const std::set<PeriodKey>& periods,
                                                const std::vector<WayDistanceRecord>& records,
                                                const std::function<void()>& atKey,
                                                const std::chrono::year_month_day& today = DayOf(VDateTime::Now()),
                                                const std::function<void(const PeriodKey&)>& atTake = {},
                                                std::set<std::int64_t>* waysRefused = nullptr);
