#pragma once

// The data sources that the graph setup offers for a static graph: each row pairs the caption shown in its
// "Источник данных" list with the data expression stored in the graph's data_type attribute. The expressions are
// those the parameter drawing's provider factory understands; the list only offers them and checks nothing.

#include <string>
#include <vector>

class VGraphDataSourceList
{
public:
    struct Row
    {
        std::wstring expression;
        std::wstring caption;
    };

    // Every source in the order the dialog shows them.
    VGraphDataSourceList();

    // Appends a row; duplicates are kept.
    void Add(const std::wstring& expression, const std::wstring& caption);

    // The expression of the first row whose caption equals the text exactly; the empty not-found text otherwise.
    const std::wstring& FindExpression(const std::wstring& caption) const;
    // The caption of the first row whose expression equals the text exactly; the empty not-found text otherwise.
    const std::wstring& FindCaption(const std::wstring& expression) const;

    const std::vector<Row>& GetRows() const { return rows; }
    const std::wstring& GetNotFound() const { return notFound; }

private:
    std::wstring notFound;
    std::vector<Row> rows;
};

// The list of the process, built on first use and never changed.
const VGraphDataSourceList& GetGraphDataSourceList();
