#pragma once

// The wear statements of a ride: the continuous wear by picket, and the side wear of the stock rails of the
// switches it passed, as a page or as a table for a spreadsheet.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

// Empty on success, else the message to show.
std::wstring ExportContinuousWearHtml(const VFileName& ride, const VFileName& report,
                                      const boost::shared_ptr<VIBDatabase>& database);

// Selector 2: the page; any other: the CSV table, its fields separated by the list separator of the user's
// regional settings. The passport comes from the database alone. In developer mode each measured switch also gets
// its card as "<index>.png" in the folder named after the report with "_images" appended. Empty on success, else
// the message to show.
std::wstring ExportStockRailWearHtml(int selector, const VFileName& ride, const VFileName& report,
                                     const boost::shared_ptr<VIBDatabase>& database);
