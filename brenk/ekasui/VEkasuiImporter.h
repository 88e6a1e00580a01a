#pragma once

// The record of one EKASUI importer, as the driver runs it on its line of the import dialog's entity list.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class VEkasuiImportContext;
struct VEkasuiEntity;
struct VIBTransaction;

struct VEkasuiImporter
{
    // The line of the entity list that runs it.
    std::size_t slot = 0;
    // The function name of the start line (">>>ImportBoltslot()").
    std::wstring name;
    // The entity of its audit rows ("nakl"), the one that its row of an importer broken off carries too.
    std::wstring entity;
    // Line 0 of the progress window before the thread starts.
    std::wstring preparing;
    // The start of the progress text while it runs, by park phase (the last one for any phase beyond); a single
    // entry for every importer but the park import.
    std::vector<std::wstring> progress;
    // The progress text is the prefix alone, without the percentage.
    bool fixedProgressText = false;
    // The work: on the worker thread, after the handshake, in the transaction started for it, which the importer
    // commits (or commits retaining and goes on) itself; a transaction still open when it returns is rolled back.
    std::function<void(VEkasuiImportContext&, VIBTransaction&)> run;
    // The entity whose file the work reads whole before its first row, which the driver reads ahead; none for an
    // importer that reads its files itself.
    const VEkasuiEntity& (*readsWhole)() = nullptr;
    // What the work looks for in the package folder before it does anything else: the text of its absence when the
    // folder lacks it (an error line and the audit row of a missing file, the work's first and last words then);
    // unset for an importer that goes further without its files. A package that lacks it is told so without the
    // work: no worker, no transaction of its own.
    std::function<std::optional<std::wstring>(const std::wstring& folder)> lacksFile = {};
    // The work writes no row of a table of the road column (EkasuiRoadColumns.h), so that the look before the run at
    // the rows left without their road asks nothing of those tables for it. Unset, an importer other than an entity's
    // (readsWhole, whose entity tells its tables) counts as writing every one of them.
    bool writesNoRoadRows = false;
};
