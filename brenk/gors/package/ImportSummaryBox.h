#pragma once

// The boxes of a passport import's driver: what the database refuses of its work between the steps, and the boxes
// that end the import: its summary, titled by whether the import went through whole, or its stop.

#include <boost/shared_ptr.hpp>

#include <functional>
#include <string>

class VIBDatabase;
class wxWindow;

// The driver's work between two steps of its run, or before the first (the kilometres' starts, the index statistics):
// what the database refuses of it is shown over parent (may be null) and the run goes on; a connection lost meanwhile
// or ended by the program's end (ImportConnectionLost) goes on to the run, which ends at that step and tells it once,
// in its summary (before the first step, to the driver's caller). True when the work ended without a refusal.
bool ShowingRefusalsBetweenSteps(wxWindow* parent, VIBDatabase& database, const std::function<void()>& work);

// Shows a text in a box over parent (may be null): "Результаты импорта" when the import is whole, a warning box
// "Импорт выполнен не полностью" when it is not.
std::function<void(const std::wstring& text)> ImportSummaryBox(wxWindow* parent, bool whole);

// A driver's check of its package before the run, or what it stores before the run's steps: what the database
// refuses of it is logged and told in the box of an import not done whole, under the lines that summary gives of the
// summary held by then (the entries of a ZIP not unpacked, the database's structure brought up), which no summary box
// shows after such a refusal, and "Импорт не выполнен: " and why; nothing escapes, but for a connection to the
// database given that no longer responds (ImportConnectionLost), which goes on to the driver's caller to connect
// again. True when it ended without a refusal.
bool CheckingThePackage(wxWindow* parent, const std::function<std::wstring()>& summary,
                        const std::function<void()>& check, VIBDatabase* passesLosses = nullptr);

// The work of a driver after its summary is stored (the caller's transaction committed, the package's version, the
// kilometres' starts): what the database refuses of it (a full disk, a refused commit) is logged and told after the
// summary in the box of an import not done whole ("Окончание импорта не сохранено в базе: " and why); nothing escapes.
// True when the work ended without a refusal.
bool AfterTheSummary(wxWindow* parent, const std::function<void()>& work);

// The kilometres' starts that a run cleared before its steps, computed again at the end of a run that ended before the
// step that computes them: after a stored summary a refusal is told as AfterTheSummary tells it; after a summary that
// was not stored, whose box told the import's end as not stored already, it is logged. Nothing escapes.
void KmStartsAfterTheRun(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database, bool summaryStored);

// The main window's next transaction, begun once its work, with the import's, is committed after the summary: what
// the database refuses of the beginning alone is logged and told over parent as such (the import saved, the window's
// next transaction not begun, which the window begins at its next use of the database, and a reconnect when the
// refusal stays); nothing escapes. True when the transaction began.
bool BeginAfterTheImport(wxWindow* parent, const std::function<void()>& begin);

// The end of an import stopped as the program ends (VImportStopped), whose changes were taken back: logged under the
// title and told in a box over parent (may be null) that says so (ImportStoppedText), never with totals.
void TellImportStopped(const std::wstring& title, wxWindow* parent);
