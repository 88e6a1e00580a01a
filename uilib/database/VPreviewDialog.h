#pragma once

// The row preview of the report builder in the programs' windows: the rows of a query result shown in the query
// results dialog over the parent, all selected; the user deselects the rows not wanted and confirms, or cancels the
// build.

#include <string>
#include <vector>

#include "calclib/reports/VPreview.h"

class wxWindow;

class VPreviewDialog : public VPreview
{
public:
    // The parent may be null; it must outlive the builds that use the preview.
    explicit VPreviewDialog(wxWindow* parent) : parent(parent) {}

    bool ShowPreview(const std::wstring& title, const VIBDataHandlerParameter& rows,
                     const std::wstring& columns) override;
    std::vector<bool> GetSelectedRows() const override { return selection; }

private:
    wxWindow* parent;
    // Of the last confirmed result.
    std::vector<bool> selection;
};
