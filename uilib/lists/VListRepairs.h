#pragma once

// The model of the repair list: repair records in display order with the order they were last sorted in, read
// from the database and deleted from it.

#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "uilib/lists/VDescriptions.h"
#include "uilib/lists/VRepairDescription.h"

class VIBDatabase;

class VListRepairs : public VDescriptions<boost::shared_ptr<VRepairDescription>>
{
public:
    // The columns the list sorts by: 0 direction, 1 way, 2 type, 3 start date, 4 end date, 5 start, 6 end, 7 base.
    static constexpr std::int32_t SortableColumns = 8;

    // Sets the in-base mark of the record at the index; an index outside the list is ignored.
    void SetInBase(std::size_t index, bool flag) override;

    // Appends one record per repair of the road ("Все дороги": every repair), ordered by direction and way code;
    // the caller clears the list first. The road name is a bound parameter. An error is shown in its box; the
    // records read before it stay, nothing is committed.
    void LoadFromDatabase(VIBDatabase& database, const std::wstring& roadName);

    // Deletes the repair of the id from the database (by its id, in a transaction of its own) and then from this
    // list. A failure is shown in its box (and the program log) and leaves the record listed; false then.
    bool Delete(std::int32_t id, VIBDatabase& database);

    // Sorts by one of the columns 0 to 7 (VDescriptions::SortBy); other columns change nothing.
    void SortByColumn(std::int32_t column, bool keep);

    // The order the next rebuild restores (the saved setting of the main window); 0 for none.
    void SetSortState(std::int32_t state) { sortState = state; }
};
