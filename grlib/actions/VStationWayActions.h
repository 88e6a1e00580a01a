#pragma once

// The commands that edit a station-way ride and its database records from the graph: binding the current operator
// mark to an object point of the station way, removing every binding of that mark, and cutting the selected stretch
// into a ride file of its own for a chosen way of the park. The database edits run in the drawing's transaction,
// which the drawing's saving commits.

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/folders/NameClaim.h"
#include "dblib/dblib/VIBTransaction.h"
#include "grlib/drawing/VAction.h"

class VAUISelectItemDialog;
class VDataSet;
class VIBDatabase;
class VSelectionInfo;
class VStationOperatorMarkData;

// Binds the current mark to an object point of the way that no mark of the same ride is bound to yet.
class VAttachStationObject : public VAction
{
public:
    // The marks, the database and the transaction are required (the null-pointer error); the station code, park and
    // way are those of the ride.
    VAttachStationObject(std::shared_ptr<VStationOperatorMarkData> marks, boost::shared_ptr<VIBDatabase> database,
                         std::shared_ptr<VIBTransaction> transaction, std::shared_ptr<VAUISelectItemDialog> selectItem,
                         const std::wstring& stationCode, const std::wstring& parkName, const std::wstring& wayName,
                         const std::wstring& name);
    // The marks are active and one of them is current.
    bool IsEnabled() const override;
    // The user picks "<point type> - <object>"; without an item-choice callback the null-pointer error.
    void Execute() override;

private:
    std::shared_ptr<VStationOperatorMarkData> marks;
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    std::shared_ptr<VAUISelectItemDialog> selectItem;
    std::wstring stationCode;
    std::wstring parkName;
    std::wstring wayName;
};

class VDetachStationObject : public VAction
{
public:
    // The marks, the database and the transaction are required.
    VDetachStationObject(std::shared_ptr<VStationOperatorMarkData> marks, boost::shared_ptr<VIBDatabase> database,
                         std::shared_ptr<VIBTransaction> transaction, const std::wstring& name);
    bool IsEnabled() const override;
    // Removes every binding of the current mark.
    void Execute() override;

private:
    std::shared_ptr<VStationOperatorMarkData> marks;
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
};

// Writes the selected stretch of a station ride as the ride file "St<station>_<way>_<time>.s4f" beside it, for the
// way of the park the user picks; the new file is not opened.
class VExtractStationWay : public VAction
{
public:
    // The data set, the selection, the database and the transaction are required (the null-pointer error); the
    // station code and name and the park are those of the ride.
    VExtractStationWay(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VSelectionInfo> selection,
                       std::shared_ptr<VAUISelectItemDialog> selectItem, const std::wstring& stationCode,
                       const std::wstring& stationName, const std::wstring& parkName,
                       boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                       const std::wstring& name);
    // A selection of at least 1 m.
    bool IsEnabled() const override;
    // A way the database no longer has ends the action without a file; a file that cannot be written is an error
    // with the ride's text. Without an item-choice callback the null-pointer error.
    void Execute() override;
    // The name of the file of a way extracted at the time (seconds since 1970), claimed beside the ride (held until
    // the file is in place): the first of the times from then on that names no file yet, so that no earlier
    // extraction, nor one of another program at once, is replaced.
    VBaseNameClaim TargetName(const std::wstring& wayCode, std::int64_t time) const;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::shared_ptr<VSelectionInfo> selection;
    std::shared_ptr<VAUISelectItemDialog> selectItem;
    std::wstring stationCode;
    std::wstring stationName;
    std::wstring parkName;
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
};
