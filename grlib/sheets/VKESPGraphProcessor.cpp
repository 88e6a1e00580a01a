#include "grlib/sheets/VKESPGraphProcessor.h"

#include <algorithm>
#include <exception>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/options/VDetectOptions.h"
#include "grlib/drawing/CairoHelpers.h"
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
    catch (...)
    {
        WriteLog(LogLevelError, CurrentErrorText(VErrorText::FullText));
    }
}
} // namespace

VKESPGraphProcessor::~VKESPGraphProcessor()
{
    SettleAll();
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
    const auto sheets = Sheets();
    for (std::size_t i = 0; i < sheets.size(); ++i)
    {
        Settle(i);
        if (km->GetFrameCount() == 0)
            continue;
        try
        {
            sheets[i]->BeginKm(km, situation);
            // The frame channels load, and the kilometre's document file is opened and placed, beside another
            // sheet's drawing pass.
            workers[i].Start(
                [sheet = sheets[i]]
                {
                    sheet->PrepareKm();
                    UnderDrawingPassLock([sheet] { sheet->DrawBegunKm(); })();
                    sheet->PlaceKm();
                });
        }
        catch (...)
        {
            LogFailure(std::current_exception());
        }
    }
    kilometresHeld = true;
    if (!drawingBehind || Printing())
        SettleAll();
    LogImageErrors();
}

void VKESPGraphProcessor::ReleaseDrawn()
{
    if (!kilometresHeld)
        return;
    kilometresHeld = false;
    const auto sheets = Sheets();
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (workers[i].IsIdle())
        {
            Settle(i);
            sheets[i]->ReleaseKm();
        }
        else
            kilometresHeld = true;
}

void VKESPGraphProcessor::Settle(std::size_t sheet)
{
    if (const std::exception_ptr failure = workers[sheet].Wait())
        LogFailure(failure);
    VKESPGraph& drawn = *Sheets()[sheet];
    while (drawn.GetPageCount() > 0)
    {
        output.push_back(drawn.FrontPrintPage());
        drawn.PopPrintPage();
    }
}

void VKESPGraphProcessor::SettleAll()
{
    for (std::size_t i = 0; i < workers.size(); ++i)
        Settle(i);
}

bool VKESPGraphProcessor::Printing()
{
    return std::ranges::any_of(Sheets(), [](const VKESPGraph* sheet) { return sheet->IsPrint(); });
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
    SettleAll();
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
        catch (...)
        {
            RethrowUnlessError();
            if (!first)
                first = std::current_exception();
        }
    if (first)
        std::rethrow_exception(first);
}
