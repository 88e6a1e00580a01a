#include "grlib/sheets/VKESPGraphProcessor.h"

#include <exception>

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VSituation.h"

VKESPGraphProcessor::VKESPGraphProcessor(const std::wstring& outputFolder, const std::wstring& tempFolder,
                                         const std::wstring& baseName, const VDateTime& rideDateTime,
                                         const std::wstring& title, const std::wstring& passportDate,
                                         const std::wstring& rideKind, const std::wstring& carNumber,
                                         const std::wstring& carMaker, const std::wstring& carModel)
    : geometry(outputFolder, tempFolder, baseName), extra(outputFolder, tempFolder, baseName),
      extra2230(outputFolder, tempFolder, baseName)
{
    for (VKESPGraph* sheet : Sheets())
        sheet->SetImageWriter(images);
    const std::wstring chief =
        VDetectOptions::CheckInitialized(VDetectOptions::Instance()).GetVar(L"CHIEF").GetValue();
    for (VKESPGraph* sheet : Sheets())
    {
        VKESPHeaderProvider& header = sheet->GetHeader();
        header.carNumber = carNumber;
        header.carMaker = carMaker;
        header.carModel = carModel;
        header.chief = chief;
        header.rideDateTime = rideDateTime;
        sheet->SetTitle(title);
        header.passportDate = passportDate;
        header.rideKind = rideKind;
    }
}

namespace
{
// A sheet's failure goes to the log, and the stage goes on.
void LogFailure(const std::exception_ptr& failure)
{
    try
    {
        std::rethrow_exception(failure);
    }
    catch (const VException& error)
    {
        GetProgramLog().Write(VLogRecord(error.GetFullText(), LogLevelError));
    }
    catch (const std::exception& error)
    {
        GetProgramLog().Write(VLogRecord(error.what(), LogLevelError));
    }
}
} // namespace

VKESPGraphProcessor::~VKESPGraphProcessor()
{
    images.Wait();
    LogImageErrors();
    if (documentsWritten)
        return;
    try
    {
        WriteCombinedDocuments();
    }
    catch (...)
    {
        LogFailure(std::current_exception());
    }
}

void VKESPGraphProcessor::Put(const VKESPKmDataPtr& km)
{
    const VSituation& situation = VSituation::CheckInstance(VSituation::Instance());
    if (km->GetFrameCount() > 0)
        for (VKESPGraph* sheet : Sheets())
            try
            {
                sheet->DrawKm(km, situation);
            }
            catch (...)
            {
                LogFailure(std::current_exception());
            }
    LogImageErrors();
    for (VKESPGraph* sheet : Sheets())
        while (sheet->GetPageCount() > 0)
        {
            output.push_back(sheet->FrontPrintPage());
            sheet->PopPrintPage();
        }
}

VRawData& VKESPGraphProcessor::Front()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    return output.front();
}

void VKESPGraphProcessor::Pop()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    output.pop_front();
    if (output.empty())
        std::deque<VRawData>().swap(output);
}

void VKESPGraphProcessor::Flush()
{
    images.Wait();
    LogImageErrors();
    if (documentsWritten)
        return;
    documentsWritten = true;
    WriteCombinedDocuments();
}

void VKESPGraphProcessor::LogImageErrors()
{
    for (const std::exception_ptr& error : images.TakeErrors())
        LogFailure(error);
}

void VKESPGraphProcessor::WriteCombinedDocuments()
{
    std::exception_ptr first;
    for (VKESPGraph* sheet : Sheets())
        try
        {
            sheet->WriteCombinedDocument();
        }
        catch (const VException&)
        {
            if (!first)
                first = std::current_exception();
        }
        catch (const std::exception&)
        {
            if (!first)
                first = std::current_exception();
        }
    if (first)
        std::rethrow_exception(first);
}
