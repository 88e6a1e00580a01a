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

// Brings every key's period up to date in the transaction: a way without a period of the table (and train type)
// gets one with the dates of its distance-section period valid today (1970-01-01 to 9999-12-31 without one); a
// latest period that has ended gets a new one after it, so that today's rows have a period; a key whose query or
// insert fails, or whose way has several periods that end last, is logged and left. The latest periods of a table
// (and train type) are read at once for all its ways (each way's own query where that fails). atKey runs before each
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
// gives its latest periods as they would, and its keys go on as read ahead: the same ids, refusals, periods and order
// of takes. The new periods of a table (and train type) are made once the ways are taken, some dozens of ways a
// statement; the ways of a statement that the database refuses have their periods read again and each makes its own
// (none twice where the statement made it before its refusal). The ways to come, of the keys that the transaction
// brings up to date later (files not read yet), are taken with the keys' ways in the order of all their ids, with no
// period of their own: the later update meets them taken and waits for no other program, so that a transaction that
// brings its periods up to date more than once still takes every way in the order of the ids. The keys whose period
// valid today the update made (which holds no row yet) are added to made, when given.
std::map<PeriodKey, std::int64_t>
UpdatePeriods(VIBDatabase& database, VIBTransaction& transaction, const std::set<PeriodKey>& periods,
              const std::vector<WayDistanceRecord>& records, const std::function<void()>& atKey,
              const std::chrono::year_month_day& today = DayOf(VDateTime::Now()),
              const std::function<void(const PeriodKey&)>& atTake = {}, std::set<std::int64_t>* waysRefused = nullptr,
              const std::vector<std::int64_t>& waysToCome = {}, std::set<PeriodKey>* made = nullptr);
