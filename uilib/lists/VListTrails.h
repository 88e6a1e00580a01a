#pragma once

// The model of the list of rides registered in the database.

#include "uilib/lists/VDescriptions.h"
#include "uilib/lists/VTrailDescription.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

class VIBDatabase;
class VProgressInterface;

class VListTrails : public VDescriptions<boost::shared_ptr<VTrailDescription>>
{
public:
    // Every item is registered: nothing to set.
    void SetInBase(std::size_t index, bool flag) override;
    // Marks bound to objects with a height, and all bound marks; an index outside the list is ignored.
    void SetAttachCounts(std::size_t index, std::int32_t toKnown, std::int32_t count);
    // Sorts by the key of the list control's column; a column without a key changes nothing.
    void SortByColumn(std::int32_t column, bool keep);
    // The index of the item of the file name part (no folder); -1 when none.
    std::int64_t FindByName(const std::wstring& name) const;

    // Appends the registered rides of the kind (VTrailKind; another value reads none). An empty localFolder is
    // filled once from the workstation's local folder of the database, where the ride files are looked for.
    // Database failures are shown to the user; the items appended so far stay.
    void ReadFromDatabase(VIBDatabase& database, std::int32_t kind, std::wstring& localFolder,
                          VProgressInterface* progress = nullptr);

private:
    void ReadMainWays(VIBDatabase& database, const std::wstring& localFolder, VProgressInterface* progress);
    void ReadStationWays(VIBDatabase& database, const std::wstring& localFolder, VProgressInterface* progress);
};
