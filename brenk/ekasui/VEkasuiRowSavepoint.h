#pragma once

// The savepoint of one row that deletes stored rows before it inserts their replacement (an update row those of
// its source id, a full import's first row of a way those of the way): when the database refuses an insert of
// the row, the stored rows come back. The importer sends the inserts before Open, waits for the row's inserts to
// be answered before Close, and makes no step commit in between (it would release the savepoint).

#include <cstdint>
#include <vector>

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
    // The release alone, as the batch's sender runs it after a group that the database took whole, while the
    // reading thread plans the next one; Released, once the group is told, tells the savepoint that it is gone.
    void Release();
    void Released() { open = false; }
    // Once the row's insert was answered: the savepoint released. False when the row was refused.
    bool Close();

private:
    VIBDatabase& database;
    VIBTransaction& transaction;
    bool open = false;
    bool refused = false;
};

// The end of a group of rows sent under the savepoint once every statement of it was answered (refused: the
// database refused one of them). Taken whole, each of its rows counts once towards the step commit (countRow) and
// true comes back. Refused, the group is undone, the import count goes back to what it was before the group
// (importedBefore) and each row goes again on its own (alone), so that the refused row alone keeps its stored rows
// and is reported; false comes back.
template <class Row, class CountRow, class Alone>
bool EndEkasuiGroup(VEkasuiRowSavepoint& savepoint, bool refused, const std::vector<Row>& rows, std::uint32_t& imported,
                    std::uint32_t importedBefore, CountRow countRow, Alone alone)
{
    if (refused)
        savepoint.Refused();
    if (savepoint.Close())
    {
        for (std::size_t i = 0; i < rows.size(); ++i)
            countRow();
        return true;
    }
    imported = importedBefore;
    for (const Row& row : rows)
        alone(row);
    return false;
}
