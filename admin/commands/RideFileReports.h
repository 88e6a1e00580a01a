#pragma once

// The two service commands on one ride file chosen outside the ride lists: the report of its header and of every
// data block (where it lies, its size, records and data type, and for a block whose stated size disagrees with its
// records the size expected and the correction that would make them agree), and the repair of the rich channels'
// corrupt points from the other rail and the curvature.

#include <string>

class VDataSet;
class wxWindow;

// The report text of the file, opened read-only; the open's VSimpleException passes through.
std::wstring MakeBlockReport(const std::wstring& path);

// Replaces every corrupt point of RICH_LEFT and RICH_RIGHT of the open ride from the other rail and the curvature
// (CURV × 0.7134), clears its corrupt mark and marks what changed; a channel that does not load is absent. The
// number of points repaired. std::out_of_range when a point needs repair and CURV or the other rail is shorter.
std::uint64_t RepairRich(VDataSet& ride);

// The menu commands: the open dialog "Открыть" over the parent in the data folder, then the report in a message
// box titled by the path, or the repair saved into the ride file. Errors in an error box ("Ошибка при открытии
// файла" for the open); the repair logs "Рихтовка исправлена" only once its file is saved. True when the report
// was shown or the repair saved.
bool BlockReportCommand(wxWindow* parent, const std::wstring& dataFolder);
bool RichRepairCommand(wxWindow* parent, const std::wstring& dataFolder);
