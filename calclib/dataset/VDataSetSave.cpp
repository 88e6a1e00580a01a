// Writing the changed codes of a data set back to its ride file, and creating a new ride file.
//
// Each changed code is written as the block of its type, and the ride header with them, in one save of the block
// layer: a cut leaves them all as they were or all as written. A write that fails leaves the stored block as it
// was; the blocks written are committed all the same. A failed code stays changed and is tried again by the next
// Save, as do all of them when the commit fails.

#include <algorithm>
#include <cstring>
#include <functional>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/VException.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VTagTreeBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetCodes.h"

namespace H = VRideHeaderLayout;

namespace
{
// The order in which the changed codes are written; a changed code of no entry (a derived one) is not written and
// stays changed.
std::vector<std::int32_t> SaveOrder()
{
    std::vector<std::int32_t> order{
        PRM_ABS_COORD, PRM_HEADER_ADDON, PRM_CORRUPT, 155,         156,          157,          158, 167, 168,
        169,           PRM_SPEED,        PRM_DPP,     PRM_APRINFO, PRM_OVRS3,    PRM_OP_MARKS, PRM_MAG_ZAZOR};
    order.insert(order.end(), dataset_codes::UgonCodes.begin(), dataset_codes::UgonCodes.end());
    order.push_back(PRM_RFID);
    order.insert(order.end(), dataset_codes::PictureCodes.begin(), dataset_codes::PictureCodes.end());
    order.push_back(PRM_RA_RAILGAP);
    order.insert(order.end(), dataset_codes::FloatMapCodes.begin(), dataset_codes::FloatMapCodes.end());
    order.insert(order.end(), dataset_codes::DoubleCodes.begin(), dataset_codes::DoubleCodes.end());
    for (std::int32_t code : {167, 168, 169, 219, 220, 221, 222, 240, 244, 245})
        order.push_back(code);
    order.push_back(PRM_GPS_STATUS);
    for (std::int32_t code : {42, 43, 44, 45, 241, 242, 256, 257, 171, 172})
        order.push_back(code);
    for (std::int32_t code : {PRM_CURVE_MARKS, PRM_MODEL_CURVES, PRM_PROF_MARKS, PRM_SIDEWAYS, PRM_CONTROL_AREA})
        order.push_back(code);
    for (std::int32_t code : {PRM_LINES, PRM_LINE_MARKS})
        order.push_back(code);
    order.insert(order.end(), dataset_codes::ZeroLineCodes.begin(), dataset_codes::ZeroLineCodes.end());
    for (std::int32_t code :
         {PRM_HISTORY, PRM_COMMENT, PRM_COMPLEX_JOINTS, PRM_JOINT_DEFECTS, PRM_OPTIONS, PRM_REPAIR_ESTIMATION})
        order.push_back(code);
    return order;
}

const wchar_t* const CreateFailedText = L"Не удалось создать файл";
const wchar_t* const PartialOpenText =
    L"Файл открыт только с километрами априорной информации и не может быть сохранен";
const wchar_t* const CutAprioriBlockText =
    L"Блок априорной информации обрезан концом файла: файл не сохранен, без этого блока его не откроют прежние "
    L"версии программ. Замените априорную информацию из БД и сохраните снова";
} // namespace

bool VDataSet::WriteChanged(std::int32_t code)
{
    const auto type = static_cast<std::int32_t>(GetBlockType(code));
    if (code == PRM_APRINFO)
    {
        // The working a-priori data goes in the tag form as block 10; the writer drops a block 229 after it.
        return aprinfo.WriteBlock(*this, VAprinfo::BLOCK_TYPE_APRINFO);
    }
    switch (code)
    {
    case PRM_ABS_COORD:
        return absCoord.Save(*this, type);
    case PRM_HEADER_ADDON:
        return headerAddon.Save(*this, type);
    case PRM_CORRUPT:
        return corruptBlocks.Save(*this);
    case PRM_SPEED:
        return speed.Save(*this, type);
    case PRM_GPS_STATUS:
        return gpsStatus.Save(*this, type);
    case PRM_HISTORY:
        return history.Save(*this);
    case PRM_COMMENT:
        return comment.Save(*this, type);
    case PRM_OPTIONS:
        return optionsText.Save(*this, type);
    case PRM_REPAIR_ESTIMATION:
        return VTagTreeBlock::SaveToDataFile(repairEstimation.tree, *this, type);
    case PRM_OVRS3:
        return overstepCorrections.SaveToRide(*this, type);
    case PRM_OP_MARKS:
        return opMarks.Save(*this, type);
    case PRM_MAG_ZAZOR:
        return magZazor.Save(*this, type);
    case PRM_RFID:
        return spalaMarkers.Save(*this, type);
    case PRM_UGON_LEFT:
    case PRM_UGON_RIGHT:
    case PRM_BEACONS_LEFT:
    case PRM_BEACONS_RIGHT:
    case PRM_SLEEPERS:
    {
        VUgonList& list = GetUgonList(code);
        list.SortByIndex();
        return list.Save(*this, type);
    }
    case PRM_RA_RAILGAP:
        return raRailgap.Save(*this);
    case PRM_COMPLEX_JOINTS:
        return complexJoints.Save(*this);
    case PRM_JOINT_DEFECTS:
        return jointDefects.Save(*this);
    case PRM_CONTROL_AREA:
        return controlAreas.Save(*this, type);
    case PRM_LINES:
        // Lines are rebuilt from their marks on every load: nothing of them is stored.
        return true;
    default:
        break;
    }
    if (bool written = false; WriteListMember(code, written))
        return written;
    if (auto found = zazorLists.find(code); found != zazorLists.end())
        return found->second.Save(*this, type);
    if (auto found = pictureLists.find(code); found != pictureLists.end())
        return found->second.Save(*this, type);
    if (auto found = corruptMasks.find(code); found != corruptMasks.end())
        return found->second.Save(*this, type);
    if (auto found = floatMap.find(code); found != floatMap.end())
        return found->second->Save(*this, type);
    if (auto found = doubleSeries.find(code); found != doubleSeries.end())
        return found->second.Save(*this, type);
    if (auto found = ulongSeries.find(code); found != ulongSeries.end())
        return found->second.Save(*this, type);
    return false;
}

bool VDataSet::OpenTargetForSave(const std::wstring& path)
{
    if (openMode == static_cast<int>(VFileOpenMode::ReadWrite) || openMode == static_cast<int>(VFileOpenMode::Create))
        return true;
    if (openMode == static_cast<int>(VFileOpenMode::Read))
    {
        const std::wstring own = VBaseDataFile::GetFileName();
        Close();
        try
        {
            VBaseDataFile::Open(own, VFileOpenMode::ReadWrite);
        }
        catch (const VException&)
        {
        }
        if (!IsOpen())
        {
            VBaseDataFile::Open(own, VFileOpenMode::Read);
            lastError = L"Не удалось открыть файл для записи (" + own + L")";
            return false;
        }
        openMode = static_cast<int>(VFileOpenMode::ReadWrite);
        return true;
    }
    try
    {
        VBaseDataFile::Open(path, VFileOpenMode::Create);
    }
    catch (const VException&)
    {
    }
    if (!IsOpen())
    {
        lastError = CreateFailedText + (L"(" + path + L")");
        return false;
    }
    openMode = static_cast<int>(VFileOpenMode::Create);
    return true;
}

bool VDataSet::IsMainTrackHeader() const
{
    return le::U32(header.data() + H::DirectionCode) != 0 || header[H::DirectionCodeText] != 0;
}

bool VDataSet::SaveCutsOffAprioriBlock() const
{
    if (IsChanged(PRM_APRINFO) || IsChanged(PRM_APRINFO_2) || !IsMainTrackHeader())
        return false;
    const std::int64_t index = FindBlock(GetBlockType(PRM_APRINFO), 0);
    return index >= 0 && !IsWhole(*GetEntry(static_cast<std::size_t>(index)));
}

void VDataSet::RefreshHeaderExtent()
{
    // A ride that lost its coordinate keeps the frame count and the bounds its header holds; one that lost its
    // a-priori data keeps the bounds, which only the passport of a main-track ride gives.
    if (!IsLoaded(PRM_ABS_COORD))
        return;
    if (!IsMainTrackHeader() || aprinfo.isLoaded || fileAprinfo.isLoaded)
        SetHeaderWayBounds(GetRideBounds());
    le::Store<std::uint32_t>(header.data() + H::FrameCount, static_cast<std::uint32_t>(absCoord.GetCount()));
}

bool VDataSet::Save(const std::wstring& path)
{
    // Opened for a list with the kilometres of its a-priori data only: nothing it holds is written.
    if (fileAprinfoPart != VAprinfoPart::Whole)
    {
        lastError = std::wstring(PartialOpenText) + L" (" + VBaseDataFile::GetFileName() + L")";
        return false;
    }
    // The file stays as it was, readable by every release that read it before.
    if (SaveCutsOffAprioriBlock())
    {
        lastError = std::wstring(CutAprioriBlockText) + L" (" + VBaseDataFile::GetFileName() + L")";
        return false;
    }
    if (!OpenTargetForSave(path))
        return false;

    if (!IsLoaded(PRM_ABS_COORD) && absCoord.Load(*this, static_cast<std::int32_t>(GetBlockType(PRM_ABS_COORD))))
        RecordLoaded(PRM_ABS_COORD);
    RefreshHeaderExtent();
    le::StoreDateTime(header.data() + H::UpdateTime, VDateTime::Now());
    if (IsChanged(PRM_APRINFO))
    {
        fileAprinfo = aprinfo;
        if (aprinfo.dirType >= 0)
        {
            header[H::TrackKindValid] = 1;
            header[H::TrackKind] = static_cast<std::uint8_t>(aprinfo.dirType);
        }
    }
    else if (!fileAprinfo.isLoaded)
        fileAprinfo.LoadFromFileBlock(*this, GetRideDate(), VAprinfo::BLOCK_TYPE_APRINFO);
    // The blocks are written also when the header is not.
    std::wstring headerError;
    try
    {
        BeginSave();
        StoreUserHeader(header.data());
    }
    catch (const VException& error)
    {
        headerError = error.GetFullText();
        VProgramLog::Instance().Write(VLogRecord(headerError, LogLevelError));
    }

    // APRINFO_2 is written as APRINFO: either code asks for the one a-priori block.
    if (IsChanged(PRM_APRINFO_2))
        changedCodes.insert(PRM_APRINFO);
    bool ok = headerError.empty();
    std::vector<std::int32_t> writtenCodes;
    for (std::int32_t code : SaveOrder())
    {
        // A code the order names twice is written once.
        if (!IsChanged(code) || std::find(writtenCodes.begin(), writtenCodes.end(), code) != writtenCodes.end())
            continue;
        if (WriteChanged(code))
        {
            writtenCodes.push_back(code);
            continue;
        }
        ok = false;
        const std::wstring reason = code == PRM_COMPLEX_JOINTS ? L" (" + complexJoints.GetErrorText() + L")" : L"";
        VProgramLog::Instance().Write(VLogRecord(
            L"Не удалось записать в файл параметр: " + GetParameterDisplayName(code) + reason, LogLevelError));
    }
    bool committed = false;
    try
    {
        CommitSave();
        committed = true;
    }
    catch (const VException& error)
    {
        ok = false;
        headerError = headerError.empty() ? error.GetFullText() : headerError + L"\n" + error.GetFullText();
        VProgramLog::Instance().Write(VLogRecord(error.GetFullText(), LogLevelError));
    }

    // A file being created is whole or none: one that missed a parameter is dropped, and the file of its name stays.
    // What it held stays changed, for the next save to create the file again.
    const bool created = openMode == static_cast<int>(VFileOpenMode::Create);
    if (created && !ok)
        DropCreation();
    const std::wstring written = VBaseDataFile::GetFileName();
    const bool closed = VBaseDataFile::Close();
    CloseFile();
    if (closed || !created)
    {
        if (committed)
            for (std::int32_t code : writtenCodes)
            {
                changedCodes.erase(code);
                if (code == PRM_APRINFO)
                    changedCodes.erase(PRM_APRINFO_2);
            }
        Open(written, VFileOpenMode::Read);
    }
    else if (ok)
    {
        ok = false;
        headerError = L"Файл не создан (" + written + L")";
    }
    if (ok)
    {
        lastError.clear();
        return true;
    }
    lastError = headerError.empty() ? L"Следующие параметры не были записаны:"
                                    : headerError + L"\nСледующие параметры не были записаны:";
    for (std::int32_t code : changedCodes)
        lastError += L"\n" + GetParameterDisplayName(code);
    return false;
}

bool VDataSet::CreateFile(const std::wstring& fileName)
{
    try
    {
        VBaseDataFile::Open(fileName, VFileOpenMode::Create);
    }
    catch (...)
    {
        WriteLog(LogLevelError, CurrentErrorText(VErrorText::FullText));
    }
    if (!IsOpen())
    {
        lastError = std::wstring(CreateFailedText) + L" (" + fileName + L")";
        return false;
    }
    le::StoreDateTime(header.data() + H::CreationTime, VDateTime::Now());
    openMode = static_cast<int>(VFileOpenMode::Create);
    openCompleted = true;
    lastError.clear();
    return true;
}
