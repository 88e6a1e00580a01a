#pragma once

// The chart renderer of the report builder: a template's chart drawn as the database chart, as PNG or SVG bytes.
// Programs that build reports give it to the builder's pictures (VReportPictures::SetChartRenderer).

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>

#include "calclib/reports/VReportPictures.h"

class VIBDatabase;
struct VIBTransaction;

// Builds the chart with the template's title and size, running its graphs' queries in the transaction, and
// renders it as SVG for MIME_SVG, else as PNG. The chart's errors (an unknown graph type, a failing query)
// pass unchanged.
std::string RenderReportChart(const VReportChart& chart, const std::wstring& mimeType,
                              const boost::shared_ptr<VIBDatabase>& database,
                              const std::shared_ptr<VIBTransaction>& transaction);
