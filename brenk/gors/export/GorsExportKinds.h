#pragma once

// The kinds of track objects that the GORS conversion loads, in the order in which it loads them for each way: the
// conversion dialog lists them in this order, remembers each by its key in ".gors_xml" and shows its progress text
// while its loader runs.

#include <string>
#include <vector>

class VGorsExportLoader;

struct VGorsExportKind
{
    const wchar_t* label;
    const wchar_t* key;
    const wchar_t* progress;
    void (*load)(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey);
};

const std::vector<VGorsExportKind>& GorsExportKinds();
