#pragma once

// A repair project: planned track works on one section of a main-line way and the project data that
// replace the passport data there once the works are done. Plain data, copied by value with the a-priori
// container that holds it.

#include "baselib/tagtree/HtmlPage.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VSpeeds.h"
#include "baselib/types/VWayCoord.h"

#include <cstdint>
#include <string>
#include <vector>

// Project speeds over one piece of the repair section.
struct VRepairSpeedSection
{
    VWaySection section;
    VSpeeds speeds;
};

// An elementary curve of the project.
struct VRepairCurve
{
    VWayCoord start;
    VWayCoord end;
    std::int32_t firstTransition = 0;  // metres
    std::int32_t secondTransition = 0; // metres
    float elevation = 0;               // mm, multiplied by the side
    float radius = 0;                  // metres, as stored
    float curvature = 0;               // 50000 / radius for |radius| > 5, else the radius; times the side
    std::int32_t curveNumber = 0;
    std::int32_t radiusCount = 0;
    std::int32_t side = 0;            // -1 left, 1 right, 0 not given
    double firstTransitionEnd = 0;    // absolute coordinate: start plus the first transition
    double secondTransitionStart = 0; // absolute coordinate: end minus the second transition
    float widthNorm = 0;              // gauge norm, mm
};

// Norm of level on straight track over one piece.
struct VRepairLevelNorm
{
    VWayCoord start;
    VWayCoord end;
    double absStart = 0;
    double absEnd = 0;
    std::int32_t norm = 0;
};

// Kilometre estimate of the repair section: overstep counts of degrees 2 to 4 from the database; points,
// the estimate and the permitted speed are filled by the evaluation.
struct VRepairKmEstimate
{
    std::int64_t km = 0;
    std::int64_t degree2 = 0;
    std::int64_t degree3 = 0;
    std::int64_t degree4 = 0;
    std::int64_t points = 0;
    std::int64_t grkEstimate = 0;
    VSpeed permittedSpeed;
};

struct VRepairProfileMark
{
    VWayCoord coord;
    float profile = 0;
};

class VAprinfo;
class VAprinfoDistRecord;
class VAprinfoDivisionRecord;
class VAprinfoIndexRecord;
class VAprinfoLevelCurve;
class VAprinfoPlanCurve;
class VAprinfoProfLabel;
class VAprinfoSpeedRecord;
class VIBDatabase;
class VIBDataHandlerParameter;
class VIBField;
struct VIBTransaction;

class VRepairProject
{
public:
    // No project applied: the a-priori container holds one with the id -1.
    static constexpr std::int64_t NO_PROJECT = -1;

    explicit VRepairProject(std::int64_t id = NO_PROJECT) : id(id) {}

    // Dates, section and repair type as three HTML lines; also the speed description of a-priori data built
    // from the project.
    std::wstring GetDescription() const;
    // Every project datum as HTML, a page "Информация о проектных данных ремонта" or a fragment; the texts of
    // the database are escaped.
    std::wstring ToHtml(VHtmlFrame frame) const;

    std::wstring message; // error text of the last failed step
    std::int64_t id = NO_PROJECT;
    std::wstring dirCode;
    std::wstring wayCode;
    std::wstring dirName;
    VWaySection section;
    std::int64_t categoryBefore = 0; // way category ids before and after the works
    std::int64_t categoryAfter = 0;
    std::wstring categoryBeforeName;
    std::wstring categoryAfterName;
    std::int64_t repairTypeId = 0;
    std::wstring repairTypeName;
    VDateTime startDate;
    VDateTime endDate;
    std::vector<VRepairSpeedSection> speeds; // consecutive pieces
    std::vector<VRepairCurve> curves;        // ordered by start
    std::vector<VRepairLevelNorm> levelNorms;
    std::vector<VRepairKmEstimate> kmEstimates;
    std::vector<VRepairProfileMark> projectMarks;
    std::vector<VRepairProfileMark> referenceMarks;

    // Loading from the database in two stages: the header (section, dates, repair type, way categories), then,
    // once the container holds the kilometres of the way, the project lists and the check against it. Lists
    // already filled are kept. False with the reason in message.
    bool LoadHeader(VIBDatabase& database);
    bool LoadData(VIBDatabase& database, const VAprinfo& aprinfo);
    // One line per problem of the section, speeds, marks and curves against the container's kilometres.
    std::wstring Check(const VAprinfo& aprinfo) const;
    // One query into the rows, the values of its "?" markers bound from params; a failure leaves the
    // exception's and the connection's texts and the query in message and gives false.
    bool RunQuery(VIBDatabase& database, const std::wstring& sql, VIBTransaction& transaction,
                  VIBDataHandlerParameter& rows, const std::vector<VIBField>& params);
    // The elementary curves as passport curves of plan and level, into emptied lists; false, with the reason
    // in message, when a curve lacks its end or side. Skipped curves and changes of side add warnings.
    bool BuildPassportCurves(std::vector<VAprinfoPlanCurve>& planCurves, std::vector<VAprinfoLevelCurve>& levelCurves);

    // The lists that replace the passport's when the project is applied to a container loaded for its section.
    // Speeds: unset before the first and after the last section, sections under 5 m left out.
    std::vector<VAprinfoSpeedRecord> BuildSpeedList(const VAprinfo& aprinfo) const;
    std::vector<VAprinfoIndexRecord> BuildWayCategoryList(double from, double to) const;
    std::vector<VAprinfoDistRecord> BuildPchList(double from, double to) const;
    std::vector<VAprinfoDivisionRecord> BuildDivisionList(double from, double to) const;
    // The reference marks, not the project marks.
    std::vector<VAprinfoProfLabel> BuildProfileMarks(const VAprinfo& aprinfo) const;
};
