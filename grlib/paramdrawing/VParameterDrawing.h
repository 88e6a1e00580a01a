#pragma once

// The interactive drawing of one graph description over a set of rides. A drawing is created empty and given
// its description file; the graph lists use it in that state to show the description's name, group and filter.

#include "grlib/drawing/VDrawing.h"
#include "grlib/drawing/VGraphDescription.h"

#include <string>

class VParameterDrawing : public VDrawing
{
public:
    VParameterDrawing() = default;

    // Stores the path and reads the description from it (see ReadGraphDescription: a file that is no readable
    // XML document leaves the description empty; bad values throw boost::bad_lexical_cast).
    void LoadDescription(const std::wstring& path);

    // The description's name.
    std::wstring GetName() const override { return description.name; }
    // The description's list of view kinds, separated by ";" or ",".
    std::wstring GetFilter() const { return description.filter; }
    const VGraphDescription& GetDescription() const { return description; }
    const std::wstring& GetDescriptionFile() const { return descriptionFile; }

private:
    std::wstring descriptionFile;
    VGraphDescription description;
};

// The description's group, or "Прочие" when it has none.
std::wstring GetGroupName(const VParameterDrawing& drawing);
