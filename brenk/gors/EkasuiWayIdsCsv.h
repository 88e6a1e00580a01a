#pragma once

// The EKASUI identifiers of the main ways (ADM_EKASUI_CODE) from a CSV file: UTF-8 lines of four fields separated by
// ";" without quoting, each trimmed, under the header "Код дороги;Идентификатор главного пути в ЕКАСУИ;Код
// направления;Номер пути". The file is the whole content of the table besides the rows of the EKASUI import
// (those with a source id), which stay for that import to replace: a row that a line gives again (of the same way,
// road and identifier, whoever made it) stays as it is; a line of another identifier for a way and road takes it in
// a row of the file's own of that way and road, keeping the row's id; the file's own rows that no line takes go,
// and the lines left are inserted. So the EKASUI curves that hang on a row stay as long as the row does. All
// lookups run before the table is touched; a second run over the same file changes nothing.

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class VIBDatabase;
class VProgressInterface;
class wxWindow;
struct VIBTransaction;

struct VEkasuiWayIdsResult
{
    // Every line after the header, empty and badly formed ones included.
    std::size_t dataLines = 0;
    std::size_t missingRoad = 0;
    std::size_t missingWay = 0;
    // Lines whose identifier has a character that the connection's code page lacks, and updates and inserts that
    // the database refused (logged each; the run goes on).
    std::size_t failed = 0;
    // Lines whose row the table holds after the run: kept as it was, updated or inserted.
    std::size_t loaded = 0;
    // Lines whose identifier a stored row of their way and road took.
    std::size_t updated = 0;
    std::size_t inserted = 0;
    std::size_t removed = 0;
};

// In the caller's transaction, neither committing nor rolling back; the progress may be null. A file that cannot be
// read, holds no data line or has another header, and road codes that cannot be read, throw with the table
// untouched; so does a row that cannot be removed, before any insert has run (the caller rolls back what was
// removed). The final line of counts goes to the program log at info level.
VEkasuiWayIdsResult ImportEkasuiWayIdsCsv(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                          const std::wstring& path, VProgressInterface* progress);

// The main window's command "Конвертировать из CSV идентификаторы путей ЕКАСУИ": the file chooser "Выберите файл
// CSV", then as ImportEkasuiWayIdsFromCsvFile.
void ImportEkasuiWayIdsFromCsv(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                               const std::shared_ptr<VIBTransaction>& transaction,
                               const std::function<bool()>& confirmPendingChanges);
// The import of the file in the main window's open transaction (uncommitted for it to save or discard) after its
// question about unsaved changes (true once they are saved or discarded), as RunInLentTransaction runs it. An error
// is shown over the parent, the transaction then rolled back; an import stopped as the program ends is rolled back
// so and its box says that it stopped (TellImportStopped). Nothing needs reloading afterwards.
void ImportEkasuiWayIdsFromCsvFile(wxWindow* parent, const std::wstring& path,
                                   const boost::shared_ptr<VIBDatabase>& database,
                                   const std::shared_ptr<VIBTransaction>& transaction,
                                   const std::function<bool()>& confirmPendingChanges);
