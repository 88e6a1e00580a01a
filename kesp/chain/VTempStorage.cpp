/*
 * Keeps the sections of one ride in a vector in opening order and passes what the ride delivers on
 * to those still open. OpenSection appends a section under a free folder index; closing one leaves
 * it in the vector, so it can still be looked up by index or position. WriteFrame writes the frame
 * first and then may close older sections, while FinalizeAll, also run by the destructor, goes
 * through the whole vector.
 */
#include "kesp/chain/VTempStorage.h"

#include <exception>
#include <stdexcept>
#include <system_error>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "calclib/situation/VSituation.h"

namespace fs = std::filesystem;

VTempStorage::VTempStorage() : VTempStorage(VRideDirectory::OfProcess()) {}

VTempStorage::VTempStorage(VRideDirectory dir, VRecordingReport reportIn)
    : directory(std::move(dir)), report(std::move(reportIn))
{
}

VTempStorage::~VTempStorage()
{
    // FinalizeAll rethrows the first failure it met. An exception leaving a destructor would end
    // the program, so it is logged here instead.
    try
    {
        FinalizeAll();
    }
    catch (const std::exception& error)
    {
        VLogStream(LogLevelError) << L"Ошибка завершения участков поездки: " << error.what();
    }
}

std::uint64_t VTempStorage::NextFreeIndex() const
{
    std::error_code error;
    // With a last section of index 4 the search starts at 5, and goes on to 6 if the folder of 5
    // exists. Starting past the last section keeps the indices in the vector rising and distinct.
    for (std::uint64_t i = sections.empty() ? 0 : sections.back()->Index() + 1; i < SECTION_INDEX_LIMIT; ++i)
    {
        if (!fs::exists(directory.TempSectionFolder(i), error))
            return i;
    }
    throw fs::filesystem_error("create_directory", directory.TempSectionFolder(SECTION_INDEX_LIMIT),
                               std::make_error_code(std::errc::too_many_files_open));
}

VDateTime VTempStorage::OpenSection(const VAprinfo& aprinfo, const VSectionOpening& opening)
{
    sections.push_back(std::make_unique<VTempSection>(directory, NextFreeIndex(), aprinfo, opening, report));
    return sections.back()->StartTime();
}

void VTempStorage::WriteFrame(const VKespParameter& frame)
{
    lastFrame = static_cast<std::int64_t>(frame.frameNumber);
    closeFlag = frame.curveSign == 0;
    for (std::size_t j = 0; j < sections.size(); ++j)
    {
        VTempSection& section = *sections[j];
        if (!section.IsOpen())
            continue;
        section.WriteFrame(frame);
        // The closing frame has already been written above, so it is the last one of the older
        // section. With three open sections, positions 0 and 1 close and 2 stays open.
        if (closeFlag && j + 1 < sections.size())
        {
            VLogStream(LogLevelError) << L"Закрытие участка номер " << section.Index() << L" в кадре номер "
                                      << lastFrame;
            section.Finalize();
        }
    }
}

void VTempStorage::WriteOverstep(const VBasicOverstepPtr& overstep)
{
    for (const auto& section : sections)
    {
        if (section->IsOpen())
            section->WriteOverstep(overstep);
    }
}

void VTempStorage::WriteIds(const VClientInfo& ids)
{
    for (const auto& section : sections)
    {
        if (section->IsOpen())
            section->WriteIds(ids);
    }
}

void VTempStorage::FinalizeAll()
{
    // Every section is closed even when one of them fails; the first failure is reported.
    std::exception_ptr failure;
    for (const auto& section : sections)
    {
        try
        {
            section->Finalize();
        }
        catch (const std::exception&)
        {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void VTempStorage::WriteZeroLines(const VSituation& situation) const
{
    const VTempSection& section = LastSection();
    WriteZeroLineFile(directory.TempFilePath(section.Index(), L"zeroLinePlan"), situation.GetPlanZeroLineRef());
    WriteZeroLineFile(directory.TempFilePath(section.Index(), L"zeroLineLevel"), situation.GetLevelZeroLineRef());
}

const VTempSection& VTempStorage::LastSection() const
{
    if (sections.empty())
        throw std::out_of_range("the ride directory holds no section");
    return *sections.back();
}

const VDateTime& VTempStorage::SectionStartTime(std::uint64_t index) const
{
    for (const auto& section : sections)
    {
        // Folder indices may skip numbers, so an index cannot serve as a position in the vector.
        if (section->Index() == index)
            return section->StartTime();
    }
    throw std::out_of_range("no section of that index in the ride directory");
}
