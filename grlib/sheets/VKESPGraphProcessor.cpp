/*
 * Passes each kilometre through three queues, one per sheet, each with its own mutex, worker
 * thread and counts. Put copies the situation and adds an entry to every queue; the worker loads
 * and draws the entries in order; the caller's thread later removes them, logs their failures and
 * moves print pages to the output. Flush, or else the destructor, writes the combined documents
 * once drawing and image writing have ended.
 */
#include "grlib/sheets/VKESPGraphProcessor.h"

#include <algorithm>
#include <exception>
#include <vector>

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
    // The three sheets share one image writer. It is declared before them, so it is destroyed
    // after them.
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
    // An exception_ptr cannot be read directly, so it is rethrown to become the current exception
    // that CurrentErrorText describes. The pointer must not be null.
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
    // Drawing ends first because it can still hand images to the writer; only then does waiting
    // for the writer cover them all.
    SettleAll();
    images.Wait();
    LogImageErrors();
    // Flush sets this flag before it writes, so a Flush that threw is not repeated here.
    if (documentsWritten)
        return;
    // An exception leaving a destructor would end the program, so a failure here is only logged.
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
    for (std::size_t i = 0; i < queues.size(); ++i)
        ReleaseDrawnOf(i);
    // A kilometre without frames is not queued, yet the failures of earlier ones are still
    // collected by this call.
    if (km->GetFrameCount() > 0)
        HandInAll(km, VSituation::CheckInstance(VSituation::Instance()));
    // One printing sheet is enough to make the call wait for all three.
    if (!drawingBehind || Printing())
        SettleAll();
    LogImageErrors();
}

void VKESPGraphProcessor::HandInAll(const VKESPKmDataPtr& km, const VSituation& situation)
{
    bool copied = false;
    try
    {
        // The previous copy stays alive while the new one is built from it, and is null for the
        // first kilometre. If the copy throws, lastSituation keeps its old value and no sheet gets
        // this kilometre.
        lastSituation = std::make_shared<const VSheetSituation>(situation, *km, lastSituation.get());
        copied = true;
    }
    catch (...)
    {
        LogFailure(std::current_exception());
    }
    // Each sheet takes the kilometre whatever the others do: one whose thread cannot start keeps it queued.
    for (std::size_t i = 0; i < queues.size() && copied; ++i)
    {
        try
        {
            // The print switch is read now, so changing it later does not affect kilometres
            // already queued.
            HandIn(i, VHandedKm{km, lastSituation, printing[i], nullptr, false});
        }
        catch (...)
        {
            LogFailure(std::current_exception());
        }
    }
    // Waiting starts only after all sheets have the kilometre, so none is held up by another's
    // queue. With a length of 2, three undrawn kilometres block here until one is drawn.
    for (std::size_t i = 0; i < queues.size(); ++i)
        WaitUntilHolding(i, QUEUE_LENGTH);
}

void VKESPGraphProcessor::ReleaseDrawn()
{
    for (std::size_t i = 0; i < queues.size(); ++i)
        ReleaseDrawnOf(i);
}

void VKESPGraphProcessor::HandIn(std::size_t sheet, VHandedKm handed)
{
    VSheetQueue& queue = queues[sheet];
    {
        const std::lock_guard lock(queue.mutex);
        queue.kms.push_back(std::move(handed));
        // The worker finds its queue empty and clears this flag under one unbroken lock. A
        // kilometre added here is therefore either seen by the running loop or finds the flag
        // false and starts the thread.
        if (queue.drawing)
            return;
        queue.drawing = true;
    }
    // The thread's job before has ended but for its return, or it never started: Start waits for no drawing.
    try
    {
        workers[sheet].Start([this, sheet] { DrawQueued(sheet); });
    }
    catch (...)
    {
        const std::lock_guard lock(queue.mutex);
        // With the flag cleared, the next kilometre tries to start the thread again, and nobody
        // waits for a thread that does not run. The entry stays queued.
        queue.drawing = false;
        throw;
    }
}

void VKESPGraphProcessor::DrawQueued(std::size_t sheet)
{
    VSheetQueue& queue = queues[sheet];
    std::unique_lock lock(queue.mutex);
    // Whatever way the job ends, the queue no longer counts on it.
    struct VEnd
    {
        VSheetQueue& queue;
        std::unique_lock<std::mutex>& lock;
        ~VEnd()
        {
            if (!lock.owns_lock())
                lock.lock();
            queue.drawing = false;
            lock.unlock();
            queue.drawnMore.notify_all();
        }
    } end{queue, lock};
    while (queue.drawn < queue.kms.size())
    {
        // The caller only adds behind it and lets go of drawn kilometres: the reference holds.
        VHandedKm& handed = queue.kms[queue.drawn];
        // Drawing runs unlocked so that the caller can add and release kilometres meanwhile.
        lock.unlock();
        try
        {
            DrawOne(sheet, handed);
        }
        catch (...)
        {
            handed.failure = std::current_exception();
        }
        lock.lock();
        // A failed kilometre counts as drawn too; otherwise the loop would take it again and
        // waiters would not advance.
        ++queue.drawn;
        queue.news = true;
        queue.drawnMore.notify_all();
    }
}

void VKESPGraphProcessor::DrawOne(std::size_t sheet, VHandedKm& handed)
{
    VKESPGraph& drawn = *Sheets()[sheet];
    // On every way out: the queue still holds the kilometre, so that its records go on the caller's thread.
    struct VRelease
    {
        VKESPGraph& sheet;
        // On the normal path this is the second ReleaseKm for the kilometre, so that call must
        // accept having nothing to release.
        ~VRelease() { sheet.ReleaseKm(); }
    } release{drawn};
    drawn.SetPrint(handed.print);
    drawn.BeginKm(handed.km, *handed.situation);
    // The frame channels load, and the kilometre's document file is opened and placed, beside another sheet's
    // drawing pass.
    drawn.PrepareKm();
    // Loaded: the drawing reads the sheet alone, and the caller may let the kilometre go while the sheet draws.
    drawn.ReleaseKm();
    {
        VSheetQueue& queue = queues[sheet];
        const std::lock_guard lock(queue.mutex);
        // From here the caller may move handed.km away, so the code below must not read it.
        handed.loaded = true;
        queue.news = true;
    }
    UnderDrawingPassLock([&drawn] { drawn.DrawBegunKm(); })();
    drawn.PlaceKm();
}

void VKESPGraphProcessor::ReleaseDrawnOf(std::size_t sheet)
{
    VSheetQueue& queue = queues[sheet];
    // Looked at after every frame: nothing loaded or drawn since costs no lock.
    if (!queue.news.load())
        return;
    // Entries are moved here and destroyed after the lock is gone, so that freeing records and
    // logging do not hold up the sheet's thread.
    std::vector<VHandedKm> released;
    {
        const std::lock_guard lock(queue.mutex);
        queue.news = false;
        // Removal and count change together under the lock: with 3 queued and 2 drawn, 1 entry and
        // a count of 0 remain, so kms[drawn] is still the kilometre in work.
        for (; queue.drawn > 0; --queue.drawn)
        {
            released.push_back(std::move(queue.kms.front()));
            queue.kms.pop_front();
        }
        // Only the kilometre's data leaves; the entry stays for the worker, which still has to
        // record its result. The test of km skips an entry already emptied.
        for (VHandedKm& drawing : queue.kms)
            if (drawing.loaded && drawing.km)
                released.push_back(VHandedKm{std::move(drawing.km), nullptr, false, nullptr, false});
        if (queue.kms.empty())
            std::deque<VHandedKm>().swap(queue.kms);
    }
    for (const VHandedKm& handed : released)
        if (handed.failure)
            LogFailure(handed.failure);
}

void VKESPGraphProcessor::WaitUntilHolding(std::size_t sheet, std::size_t undrawn)
{
    VSheetQueue& queue = queues[sheet];
    {
        std::unique_lock lock(queue.mutex);
        // The second condition ends the wait when no thread is drawing, since nothing would then
        // reduce the number left.
        queue.drawnMore.wait(lock, [&] { return queue.kms.size() - queue.drawn <= undrawn || !queue.drawing; });
    }
    ReleaseDrawnOf(sheet);
}

void VKESPGraphProcessor::SettleAll()
{
    const auto sheets = Sheets();
    for (std::size_t i = 0; i < sheets.size(); ++i)
    {
        WaitUntilHolding(i, 0);
        // After this wait the worker no longer touches the sheet, so its pages can be taken
        // without a lock. Pages of one kilometre arrive in sheet order.
        if (const std::exception_ptr failure = workers[i].Wait())
            LogFailure(failure);
        VKESPGraph& drawn = *sheets[i];
        while (drawn.GetPageCount() > 0)
        {
            output.push_back(drawn.FrontPrintPage());
            drawn.PopPrintPage();
        }
    }
}

bool VKESPGraphProcessor::Printing() const
{
    return std::ranges::any_of(printing, [](bool on) { return on; });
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
    // Set before writing, so that a failure is raised once and neither a second Flush nor the
    // destructor writes again.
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
