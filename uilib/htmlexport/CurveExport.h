#pragma once

// The curve statements of a ride file: one page about its curves, model curves or straights, the table chosen by
// the selector (0 to 14: 0 curves, 1 curves of station ways, 2 wear by picket, 3 wear by link, 4 FPO areas,
// 5 wear distribution, 6 wear over thresholds, 7 non-working edge wear, 8 model curves, 9 curve junctions,
// 10 curve marks, 11 model curve marks, 12 straights, 13 wear over 5/12/15/20 mm, 14 pickets with speed
// restriction). The result is empty when the page was saved, else the message of the first failure.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

std::wstring ExportCurvesHtml(int selector, const VFileName& ride, const VFileName& report,
                              const boost::shared_ptr<VIBDatabase>& database);
