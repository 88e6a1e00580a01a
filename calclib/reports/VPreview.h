#pragma once

// The row preview of a report query: the program shows the rows of a query result before they enter the
// document and tells which rows the user kept.

#include <string>
#include <vector>

class VIBDataHandlerParameter;

class VPreview
{
public:
    virtual ~VPreview() = default;
    // Shows the rows under the title, with the columns of the list ("COLUMN=Caption;..."), under their captions.
    // False: the user cancelled the build.
    virtual bool ShowPreview(const std::wstring& title, const VIBDataHandlerParameter& rows,
                             const std::wstring& columns) = 0;
    // One flag per row of the last preview, set for a kept row; empty when there is no selection.
    virtual std::vector<bool> GetSelectedRows() const = 0;
};
