// Switch and insulated-joint positions measured during a ride, and the switch table of a re-decoding as CSV.

#include "baselib/platform/WidePaths.h"
#include "calclib/situation/VSituation.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/VTextFileWriter.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{

// Reports farther back than this (m) from a passport joint cannot belong to it.
constexpr double JOINT_SEARCH_BACK = 100;
// A passport joint moves to a report between these distances (m) from it; a nearer one is already in place, a
// farther one belongs to another joint.
constexpr double JOINT_MIN_SHIFT = 1;
constexpr double JOINT_MAX_SHIFT = 6;

} // namespace

std::vector<SwitchCardRecord> VSituation::GetSwitchesInRange(double a, double b) const
{
    return switches.GetSwitchesInRange(a, b);
}

void VSituation::DescribeJointPosition(double x, std::int32_t side)
{
    if (side == -1)
        jointDetectionsLeft.push_back(x);
    else if (side == 1)
        jointDetectionsRight.push_back(x);

    auto it =
        std::partition_point(insulatedJoints.begin(), insulatedJoints.end(),
                             [x](const VAprinfoBasicLabel& label) { return label.coord < x - JOINT_SEARCH_BACK; });
    if (it == insulatedJoints.end())
        return;
    auto nearest = it;
    for (; it != insulatedJoints.end(); ++it)
    {
        if (std::fabs(it->coord - x) < std::fabs(nearest->coord - x))
            nearest = it;
    }
    const double b = nearest->coord;
    const double d = std::fabs(b - x);
    if (d < JOINT_MIN_SHIFT || d > JOINT_MAX_SHIFT || correctedJoints.contains(b))
        return;
    nearest->coord = x;
    jointMessages.push_back({x, boost::str(boost::wformat(L"Положение изостыка (%0.0f м)") % (x - b))});
    correctedJoints.insert(x);
}

std::vector<VAprinfoBasicLabel> VSituation::GetJointsInRange(const zel::interval<double>& range) const
{
    std::vector<VAprinfoBasicLabel> joints;
    for (const VAprinfoBasicLabel& label : insulatedJoints)
    {
        if (range.contains(label.coord))
            joints.push_back(label);
    }
    return joints;
}

const VJointMessage& VSituation::GetJointMessage(std::size_t index) const
{
    if (index >= jointMessages.size())
        OUT_OF_BOUNDS_ERROR;
    return jointMessages[index];
}

const std::deque<double>& VSituation::GetJointDetections(std::int32_t side) const
{
    return side == -1 ? jointDetectionsLeft : jointDetectionsRight;
}

std::wstring VSituation::GetSwitchesCsvPath(const std::wstring& folder) const
{
    const std::filesystem::path path =
        platform::ToPath(folder) / WStringToString(FileNamePart(outputBaseName) + L"_switches.csv");
    return StringToWString(path.string());
}

bool VSituation::WriteSwitchesCsv(const std::wstring& path) const
{
    std::wstring text = L"Номер, Тип, Координата по БПД (км:м), Координата (км:м), Коррекция (м)\n";
    for (const SwitchCardRecord& card : switches.cards)
    {
        if (card.positions.empty())
            continue;
        const double correction = card.GetCorrection();
        text += card.num + L", " + card.cross_mark + L", " + GetWayCoordText(card.o) + L", " +
                GetWayCoordText(card.o + correction) + L", " + boost::str(boost::wformat(L"%.2f") % correction) + L"\n";
    }
    text += L"\n";
    return WriteCsvText(path, text);
}

void VSituation::WriteAprMarkersLog(const std::wstring& path) const
{
    VTextFileWriter writer;
    for (const VWayMarkerList* list : {&aprinfo.markers_passport, &aprinfo.markers})
    {
        list->WriteLog(writer);
        writer << L"\n";
    }
    // The log is for the operator's curiosity; a ride does not fail for it, the program log tells why it is missing.
    std::wstring refusal;
    if (!writer.SaveToFile(path, VByteOrderMark::Written, &refusal))
        WriteLog(LogLevelWarn, L"Не удалось записать файл " + path + L": " + refusal);
}
