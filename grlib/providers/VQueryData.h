#pragma once

// The rows of an SQL query on the suite's database as graph points: every row is a point, and the result's
// columns, found by their names in any letter case, give its x, y, extents, texts and flags (x, y, size_x, size_y,
// label, short_label, label_x, label_y, flags; an absent column gives 0 or an empty text, others are ignored).
// The query orders its rows by x; the visible range relies on it. The statement comes from a graph description or
// a report template: it runs only as a single SELECT and in a read-only transaction (VIBDatabase::SelectReadOnly),
// so that no statement of a description changes the database.

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "grlib/providers/VDataProvider.h"

class VIBDatabase;

class VQueryData : public VDataProvider
{
public:
    // Runs the query at once (Load). Values that come from outside the statement's text (a user's filter, a ride's
    // code) reach the server only as the bound parameters, one per "?" of the text, never pasted into it. "Null
    // pointer" for an empty connection or transaction; the errors of Load pass through.
    VQueryData(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
               const std::wstring& sql, std::vector<VIBField> params = {});

    // Runs the query again and replaces the rows: in the transaction when it was started read-only, else in a
    // read-only transaction of its own, which sees what is committed at that moment. A statement that is not a
    // SELECT is refused before it runs (the database layer's VSimpleException). A result of fewer than two columns
    // is the runtime error "Ошибка в запросе: " with the statement's text; the database layer's errors pass
    // through as they are; either way the rows stay as the last successful Load left them.
    void Load() override;

    const std::wstring& GetSql() const { return sql; }

    // Every index accessor raises std::out_of_range at or past the count.
    std::uint64_t GetCount() const override { return rows.size(); }
    double GetX(std::uint64_t index) const override { return rows.at(index).x; }
    double GetY(std::uint64_t index) const override { return rows.at(index).y; }
    double GetSizeX(std::uint64_t index) const override { return rows.at(index).sizeX; }
    double GetSizeY(std::uint64_t index) const override { return rows.at(index).sizeY; }
    std::uint64_t GetFlags(std::uint64_t index) const override;
    std::wstring GetLabel(std::uint64_t index) const override { return rows.at(index).label; }
    std::wstring GetShortLabel(std::uint64_t index) const override { return rows.at(index).shortLabel; }
    std::wstring GetLabelX(std::uint64_t index) const override { return rows.at(index).labelX; }
    std::wstring GetLabelY(std::uint64_t index) const override { return rows.at(index).labelY; }

    // Over the points and their extents; without rows the smallest is PROVIDER_NO_VALUE and the largest its
    // negative.
    double GetMinX() const override { return extremes.minX; }
    double GetMaxX() const override { return extremes.maxX; }
    double GetMinY() const override { return extremes.minY; }
    double GetMaxY() const override { return extremes.maxY; }

    // One row before the window and the first row at or after its right edge, so that lines reach the edges; the
    // x limits are not applied.
    std::vector<std::uint64_t> GetVisibleRange(double left, double top, double right, double bottom) const override;

private:
    struct Row
    {
        double x = 0;
        double y = 0;
        double sizeX = 0;
        double sizeY = 0;
        std::wstring label;
        std::wstring shortLabel;
        std::wstring labelX;
        std::wstring labelY;
        std::int64_t flags = 0;
    };
    struct Extremes
    {
        double minX = PROVIDER_NO_VALUE;
        double maxX = -PROVIDER_NO_VALUE;
        double minY = PROVIDER_NO_VALUE;
        double maxY = -PROVIDER_NO_VALUE;
    };

    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    std::wstring sql;
    std::vector<VIBField> params;
    std::vector<Row> rows;
    Extremes extremes;
};
