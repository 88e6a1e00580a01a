#pragma once

// The frame of every EKASUI entity importer, driven by the entity's settings: one entity file of the package
// folder into one table under the current period of each way, in the transaction that the worker started for the
// importer, with an audit writer of its own. The opening checks the file, its root and first row and the road of
// its SITEID, counts the rows (a file that breaks off is refused whole) and tells a full import from an update
// package by the first row's ISDELETE. Each row is filtered by its kind and direction, its source id is read, an
// update row is filtered by its change date and either deleted or put in place of the stored rows of its id; every
// value is parsed and checked before the way's current period is looked up, so that a full import empties a way's
// current period only once a valid row of that way has been read, and then once per way and run. The rows go in
// through one prepared insert with every value bound, committed with retaining every few thousand attempts; each
// rejected row leaves an audit row that carries the row's own kilometre and metre. The end writes the count line,
// the summary and the stored version of the entity, and commits. What the database throws outside the guarded row
// steps leaves the frame with the transaction open: the worker (RunEkasuiImporter) rolls it back and reports it.

#include "brenk/ekasui/VEkasuiEntityContext.h"
#include "brenk/passport/PassportColumn.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct VEkasuiEntity
{
    // The entity file ("NAKL.xml", found whatever its letter case), its root ("NAKL_result") and the name of its
    // first row ("nakl"), both compared without regard to case.
    std::wstring file;
    std::wstring root;
    std::wstring row;
    // The entity of the audit rows and of the stored version ("nakl").
    std::wstring entity;
    // The head of the mode line ("Диаметр отверстий") and of the count line ("диаметров отверстий").
    std::wstring caption;
    std::wstring countNoun;
    // The message of a way without a current period: head, way, " направления ", direction, and in the program
    // log the tail.
    std::wstring periodHead;
    std::wstring periodTail;
    // The data table; its period table is the table with "_PERIOD", its period column the period table with
    // "_id".
    std::string table;
    // The rows of the entity by their TYPE (none when the row has none); unset: every row.
    std::function<bool(const std::optional<std::wstring>&)> takes;
    // The columns between the period column and rowstamp, bpd_id, in their order; a column without an attribute
    // takes the value of its own rule for every row.
    std::vector<VPassportColumn> columns;
    // The attribute of the source id (bpd_id).
    std::wstring idAttribute;
    // The head of the warning of a ROWSTAMP that is no whole number ("NAKL: ").
    std::wstring rowstampPrefix;
    // The attributes of the kilometre and metre that the row's audit rows carry.
    std::wstring positionKm;
    std::wstring positionM;
    // Each row inserted once per value of this column (the first insert counts as imported); empty: one insert.
    std::string repeatColumn;
    std::vector<std::int32_t> repeatValues;
};

// Imports the entity's file of the context's package in the transaction, which it commits at its end. Throws what
// the database throws outside the row steps.
void ImportEkasuiEntity(VEkasuiEntityContext& context, VIBTransaction& transaction, const VEkasuiEntity& entity);
