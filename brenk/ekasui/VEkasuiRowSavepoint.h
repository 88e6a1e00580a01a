#pragma once

// The savepoint of one update row that deletes the stored rows of its source id before it inserts their
// replacement: when the database refuses the insert, the stored rows come back. The importer sends the inserts
// before Open and waits for the row's insert to be answered before Close; a step commit in between releases the
// savepoint with the transaction's others (Committed), after the row's outcome was known.

class VIBDatabase;
struct VIBTransaction;

class VEkasuiRowSavepoint
{
public:
    VEkasuiRowSavepoint(VIBDatabase& database, VIBTransaction& transaction);
    VEkasuiRowSavepoint(const VEkasuiRowSavepoint&) = delete;
    VEkasuiRowSavepoint& operator=(const VEkasuiRowSavepoint&) = delete;

    // Before the row's delete.
    void Open();
    // At the refusal of an insert, before its audit row is written: the row's stored rows put back (once; nothing
    // outside a row).
    void Refused();
    // After a step commit.
    void Committed() { open = false; }
    // Once the row's insert was answered: the savepoint released. False when the row was refused.
    bool Close();

private:
    VIBDatabase& database;
    VIBTransaction& transaction;
    bool open = false;
    bool refused = false;
};
