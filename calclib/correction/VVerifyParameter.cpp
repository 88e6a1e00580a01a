/*
 * Judges whether a channel is displaced along the ride against its reference, and moves it if
 * asked. The state lies in three fields: status is the verdict, pending says that a calculation is
 * due, and correctable that bestShift may be applied. A full calculation tries every shift of the
 * window and sets the verdict; Correct applies the shift once and makes the test pending again, so
 * that the result can be checked. The primary check looks at shift 0 alone and usually leaves the
 * test pending for the full one.
 */
#include "calclib/correction/VVerifyParameter.h"

#include <boost/format.hpp>

#include <cmath>
#include <locale>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/RussianCounts.h"
#include "c4flib/VDataSetBlocks.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/signal/ParameterCorrelation.h"

namespace
{
// The classic locale gives a decimal point whatever the user's locale is, so 0.95 is not written
// as "0,95".
boost::wformat Format(const wchar_t* pattern)
{
    return boost::wformat(pattern, std::locale::classic());
}

std::wstring PhasingName(std::int32_t checked, std::int32_t reference)
{
    return boost::str(Format(L"Фазировка параметра '%1%' относительно '%2%'") % GetParameterDisplayName(checked) %
                      GetParameterDisplayName(reference));
}

void Message(VProgressInterface* sink, const std::wstring& text)
{
    if (sink != nullptr)
    {
        sink->SetMessage(0, text);
        sink->Update();
    }
}
} // namespace

std::wstring VerifyStatusText(VVerifyStatus status)
{
    switch (status)
    {
    case VVerifyStatus::Passed:
        return L"Тест успешно пройден";
    case VVerifyStatus::Warning:
        return L"Предупреждение";
    case VVerifyStatus::Error:
        return L"Ошибка";
    case VVerifyStatus::NotLoaded:
        return L"Данные не загружены";
    case VVerifyStatus::PrimaryOnly:
        return L"Расчёт сдвигов не проводился";
    }
    // Reached for a number outside the enumeration, which gives an empty text. Without a default
    // label a compiler can warn about a new status that has no text here.
    return {};
}

// The comment lines have fixed places: [0] the correlation found first, [1] the verdict, [2] the
// correlation that can be reached. title copies names[0], which works because names is declared
// before it in the class.
VVerifyParameter::VVerifyParameter(std::int32_t checkedCode, std::int32_t referenceCode,
                                   std::shared_ptr<VDataSet> dataSet, std::int16_t side)
    : comments{L"Коэффициент корреляции не посчитан", L"Рекомендуемый сдвиг: не посчитан",
               L"Потенциальный коэффициент корреляции: не посчитан"},
      names{PhasingName(checkedCode, referenceCode), PhasingName(referenceCode, checkedCode)},
      dataSet(std::move(dataSet)), title(names[0]), referenceCode(referenceCode), checkedCode(checkedCode), side(side)
{
    Load();
}

void VVerifyParameter::SetNotLoaded()
{
    status = VVerifyStatus::NotLoaded;
    pending = false;
}

bool VVerifyParameter::Load()
{
    // The coordinates turn frames into metres in CalculateFull, and the corruption data is what
    // Correct has to move together with the values.
    for (std::int32_t code : {referenceCode, checkedCode, std::int32_t(PRM_ABS_COORD), std::int32_t(PRM_CORRUPT)})
        if (!dataSet->Load(code))
        {
            SetNotLoaded();
            return false;
        }
    return true;
}

// The shift is passed as an index that starts at zero: -250 becomes 0, 0 becomes 250 and 250
// becomes 500. A shift below -MAX_SHIFT would wrap round to a huge unsigned number.
double VVerifyParameter::Correlation(std::int32_t shift) const
{
    return ParameterCorrelation(dataSet->GetParameter(checkedCode), dataSet->GetParameter(referenceCode),
                                static_cast<std::uint64_t>(shift + MAX_SHIFT), MAX_SHIFT);
}

void VVerifyParameter::Calculate(VProgressInterface* sink, bool full)
{
    // A test that did not load stays so: even when SetPending has marked it, the flag is taken
    // back here and no missing channel is read.
    if (status == VVerifyStatus::NotLoaded || !pending)
    {
        pending = false;
        return;
    }
    if (full)
        CalculateFull(sink);
    else
        CalculatePrimary();
}

// Tries 501 shifts, from -250 to 250, and keeps the one with the highest correlation. When the
// program ends midway, status and pending stay as they were; the verdict is set after the loop is
// through.
void VVerifyParameter::CalculateFull(VProgressInterface* sink)
{
    // The correlation leaves 2 × MAX_SHIFT frames out at each end and is 0 for a shorter ride: such a ride is too
    // short to be judged, not a ride whose shift runs out of the window.
    if (dataSet->GetParameter(checkedCode).GetCount() < 4 * static_cast<std::uint64_t>(MAX_SHIFT))
    {
        comments[1] = L"Слишком короткий файл";
        status = VVerifyStatus::Error;
        pending = false;
        return;
    }
    Message(sink, title);
    // Starts at the lower bound of a correlation, so that the result of an earlier calculation
    // cannot outdo the new values.
    bestCorrelation = -1;
    for (std::int32_t shift = -MAX_SHIFT; shift <= MAX_SHIFT; ++shift)
    {
        // Each shift is a pass over the ride: the program's end seen before it leaves the test to be calculated.
        if (sink != nullptr && ProgramEnds(*sink))
        {
            VLogStream(LogLevelWarn) << ProgramEndOfWorkText(L"Расчёт сдвигов прерван", L"файл не изменён");
            return;
        }
        // The first maximum wins; a value that is no number never does.
        const double r = Correlation(shift);
        if (r > bestCorrelation)
        {
            bestCorrelation = r;
            bestShift = shift;
        }
        if (shift == 0)
            initialCorrelation = r;
    }
    // The mean step turns frames into metres: 12 frames at a mean step of 0.25 m are 3 m.
    shiftLength = bestShift * dataSet->GetAbsCoord().GetMeanStep();
    pending = false;
    // A displacement of one frame counts as none: shifts of -1, 0 and 1 pass, while -2 already
    // gives a warning with a correction on offer.
    if (std::abs(bestShift) <= 1)
    {
        comments[1] = L"Фазировка не требуется";
        comments[2] = L"Потенциальный коэффициент корреляции - макс.";
        status = VVerifyStatus::Passed;
    }
    else if (std::abs(bestShift) == MAX_SHIFT)
    {
        comments[1] = L"Ошибка в измеренных данных";
        comments[2] = L"Сдвиг превышает длину базы вагона";
        status = VVerifyStatus::Error;
    }
    else
    {
        comments[1] = boost::str(Format(L"Рекомендуемый сдвиг: %i (%.0f м) кадров") % bestShift % shiftLength);
        comments[2] = boost::str(Format(L"Потенциальный коэффициент корреляции = %.4f") % bestCorrelation);
        status = VVerifyStatus::Warning;
        correctable = true;
    }
    Message(sink, L"Завершение расчета");
}

// Recalculates the correlation at shift 0 and reports it as the first or as a new value. pending
// is left set unless the data is judged faulty.
void VVerifyParameter::CalculatePrimary()
{
    const double old = initialCorrelation;
    initialCorrelation = Correlation(0);
    // A perfect match is taken for faulty data, not for good phasing. Clearing pending settles the
    // test, so CalculatePending passes it over until SetPending is called.
    if (initialCorrelation == 1.0)
    {
        comments[0] = L"Ошибка в измеренных данных";
        status = VVerifyStatus::Error;
        pending = false;
        return;
    }
    // Zero stands for "not calculated yet". Going from 0 to 0.8123 fills line [0]; a later 0.9541
    // is added as line [3], and further values overwrite that line, so the list never grows beyond
    // four.
    if (old == 0)
        comments[0] = boost::str(Format(L"Первоначальный коэффициент корреляции = %.4f") % initialCorrelation);
    else if (!(old == initialCorrelation))
    {
        const std::wstring text = boost::str(Format(L"Новый коэффициент корреляции = %.4f") % initialCorrelation);
        if (comments.size() == 4)
            comments[3] = text;
        else
            comments.push_back(text);
    }
    status = VVerifyStatus::PrimaryOnly;
}

void VVerifyParameter::Correct(VProgressInterface* sink)
{
    if (!correctable)
        return;
    // Moving the checked channel by some frames or the reference by as many the other way gives
    // the same alignment: for a best shift of 12, side 0 moves the checked channel by 12 and any
    // other side the reference by -12.
    const std::int32_t code = side == 0 ? checkedCode : referenceCode;
    const std::int32_t frames = side == 0 ? bestShift : -bestShift;
    const double metres = side == 0 ? shiftLength : -shiftLength;
    Message(sink, names[side == 0 ? 0 : 1]);
    VParameter& parameter = dataSet->GetParameter(code);
    // The cast loses nothing: a correctable shift lies strictly inside the window, so at most 249
    // frames either way.
    parameter.ShiftValuesPadded(static_cast<std::int16_t>(frames), VShiftPadding::EdgeValue);
    dataSet->MarkChanged(code);
    // The mask belongs to frame positions, so it has to move by the same number of frames as the
    // values; left behind, it would refer to other measurements.
    if (const VCorruptMaskPtr& mask = parameter.GetMask(); mask && !mask->empty())
        VDataSetBlocks::ShiftMask(*mask, frames);
    dataSet->MarkChanged(PRM_CORRUPT);
    comments[1] = L"Проведена фазировка";
    comments[2] = L"Потенциальный коэффициент корреляции макс.";
    status = VVerifyStatus::Passed;
    // A length with a fraction takes the noun's genitive singular whatever its digits ("2.5 метра", "10.0 метра").
    dataSet->AddHistory(boost::str(Format(L"%s: %s (%.1f метра)") % names[side == 0 ? 0 : 1] %
                                   SignedCountedText(frames, {L"кадр", L"кадра", L"кадров"}) % metres));
    // bestShift keeps its value, so without this a second call would shift the channel again. The
    // test becomes pending although it reads as passed, so that the next calculation judges the
    // moved data.
    correctable = false;
    pending = true;
}

bool VVerifyParameter::IsChanged() const
{
    return dataSet->IsChanged(referenceCode) || dataSet->IsChanged(checkedCode);
}

// Meant for a test that has been through the full calculation. A ride found too short at its first
// calculation shows 0.00 for both correlations, with "Слишком короткий файл" in the brackets.
std::wstring VVerifyParameter::GetComment() const
{
    return boost::str(Format(L"стар. корр.:%.2f/нов. корр.:%.2f(%s)") % initialCorrelation % bestCorrelation %
                      comments[1]);
}
