#pragma once

// The savepoint of one row that deletes stored rows before it inserts their replacement (an update row those of
// its source id, a full import's first row of a way those of the way): when the database refuses an insert of
// the row, the stored rows come back. The importer sends the inserts before Open, waits for the row's inserts to
// be answered before Close, and makes no step commit in between (it would release the savepoint).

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
    bool IsOpen() const { return open; }
    // Once the row's insert was answered: the savepoint released. False when the row was refused.
    bool Close();

private:
    VIBDatabase& database;
    VIBTransaction& transaction;
    bool open = false;
    bool refused = false;
};
