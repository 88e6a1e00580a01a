#pragma once

// The base of the providers whose points are the rows of one statement on the suite's database about one ride:
// the ride, the connection and the caller's transaction (never started or ended here), the rows of the last
// load read by column index, and the ride's profile at a row's coordinate.

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBTransaction.h"
#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;
class VIBDatabase;

class VRideRowsData : public VXOrderedDataProvider
{
public:
    std::uint64_t GetCount() const override { return rows.GetRowCount(); }

protected:
    // "Null pointer" for an empty ride, connection or transaction. With the profile, loads the ride's PROFILE.
    VRideRowsData(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                  std::shared_ptr<VDataSet> dataSet, bool profile);

    // Runs the query in the transaction and replaces the rows; when it fails the error goes on and the rows stay.
    void Query(const std::wstring& statement);
    // The same with the statement's values bound.
    void Query(const std::string& statement, const std::vector<VIBField>& values);
    // Runs a statement that changes rows, its values bound.
    void Change(const std::string& statement, const std::vector<VIBField>& values);

    // std::out_of_range past the rows.
    double Double(std::uint64_t row, std::size_t column) const { return ReadDouble(rows, row, column); }
    std::int32_t Int(std::uint64_t row, std::size_t column) const { return ReadInt(rows, row, column); }
    std::wstring Text(std::uint64_t row, std::size_t column) const { return ReadText(rows, row, column); }
    // One column in the low 32 bits, another in the high 32 bits.
    std::uint64_t PackedFlags(std::uint64_t row, std::size_t low, std::size_t high) const;

    // PROFILE at the ride point that the clamped coordinate search finds for x; none without ride points.
    std::optional<double> ProfileAt(double x) const;
    // The smallest and the largest PROFILE between its first and last non-zero point; 0 without one.
    double ProfileMin() const;
    double ProfileMax() const;
    // The first and the last ABS_COORD of the ride; 0 without points.
    double RideStart() const;
    double RideEnd() const;
    // The registered file name of the ride.
    std::wstring RideName() const;

    // The first and the last row for which the test holds, or nothing.
    template <class Test> std::vector<std::uint64_t> FirstAndLast(Test test) const
    {
        std::vector<std::uint64_t> found;
        for (std::uint64_t i = 0; i < GetCount(); ++i)
            if (test(i))
            {
                if (found.size() < 2)
                    found.push_back(i);
                else
                    found.back() = i;
            }
        return found;
    }

    std::shared_ptr<VDataSet> dataSet;
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;

private:
    VIBDataHandlerParameter rows;
};
