#pragma once

// The import of a road's administrative structure from an EKASUI package: the units (distances "ИЧ" and "ПЧ",
// "ПЧУ", "ПД", "ПДБ") of PODR.xml and their kilometre borders on the ways from PODRGR.xml. The first row of
// PODRGR.xml tells the package: with an ISDELETE attribute it is an update package, which deletes and inserts
// single borders of its road (SITEID, else the package's road) by their source id and leaves the units alone; else
// a full import, which reads both files whole, replaces the road's units and borders (all directions) or adds the
// missing units and replaces the borders on the chosen ways (a narrowed import, where a unit already stored is
// updated in place and keeps what hangs under it), and stores the versions of both entities. Every value reaches
// SQL bound; one bad row is reported and skipped.

#include "brenk/ekasui/EkasuiImporters.h"

class VEkasuiImportContext;
struct VIBTransaction;

// Imports the context's package in the transaction, which it commits once at its end: a full import replaces the
// structure in that one transaction. What the database throws outside the row steps (the road, the default division,
// the removal of the old structure) leaves it with the transaction open: the worker rolls it back and reports it.
void ImportAdm(VEkasuiImportContext& context, VIBTransaction& transaction);

// The driver's record (slot 1, "Административная структура").
extern const VEkasuiImporter AdmImporter;
