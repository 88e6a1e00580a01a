/*
 * Compares two neighbouring frames and queues texts for the differences between them, placed at
 * the current frame's way coordinate. BuildRideEventLog runs the checks in a fixed order, which is
 * also the order of the messages in the queue. Frames and passport fields are only read here, so
 * they have to be moved on elsewhere, whereas the previous place record is updated by the checks
 * themselves. A second call for the same pair would therefore repeat the frame and passport events
 * but not the place events. Sequence irregularities go to the log and leave the queue alone.
 */
#include "calclib/reports/RideEventLog.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/reports/VPositionAnalyser.h"
#include "calclib/situation/VSituation.h"

namespace
{

// Numbers of the texts: integers in decimal, floating values with six significant digits.
template <typename T> std::wstring Number(const T& value)
{
    std::wostringstream text;
    // The classic locale keeps digit grouping and a decimal comma out, whatever the global locale
    // is. A double beyond six digits turns to exponent form, so 1234567.0 reads 1.23457e+06.
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

void PushMessage(std::deque<VKespMessageData>& queue, std::int32_t kind, const std::wstring& text, const VWayCoord& at)
{
    queue.emplace_back(kind, text, at);
}

// Binds queue and coordinate once, so the helpers pass only a text. The queue is held by reference
// and must outlive the object.
class VEventQueue
{
public:
    VEventQueue(std::deque<VKespMessageData>& queue, const VWayCoord& at) : queue(queue), at(at) {}
    void Event(const std::wstring& text) { PushMessage(queue, MESSAGE_APRINFO_EVENT, text, at); }

private:
    std::deque<VKespMessageData>& queue;
    VWayCoord at;
};

// Only a large swing through zero is logged: the product of the two values must be negative and
// beyond 200 in size. Values 10 and -21 give -210 and are logged; 10 and -20 give -200 and stay
// silent.
void LogRichSignChange(const wchar_t* side, const VKespParameter& previous, const VKespParameter& current,
                       std::int32_t code)
{
    const VConstValueChecker& before = previous.Slot(code);
    const VConstValueChecker& now = current.Slot(code);
    const double product = static_cast<double>(before.value) * now.value;
    if (!(product < 0 && std::fabs(product) > 200))
        return;
    VLogStream(LogLevelWarn) << L"Смена знака " << side << L" рихтовки в точке " << Number(current.absCoord) << L" ["
                             << Number(current.dpp) << L"]: " << Number(before.value)
                             << (before.corrupt ? L" [*]" : L"") << L" --> " << Number(now.value)
                             << (now.corrupt ? L" [*]" : L"");
}

// Stores the new state through the two references, so the next call compares with it. On a change,
// flag 1 yields a start alone, 0 an end alone, and another value an end with the old text, then a
// start with the new one.
void WobEvents(VEventQueue& events, const wchar_t* name, std::uint8_t flag, const std::wstring& text,
               std::uint8_t& previousFlag, std::wstring& previousText)
{
    // While the flag stays 0 the text is ignored; with a nonzero flag a new text counts as a
    // change even if the flag is the same.
    if (flag == previousFlag && (flag == 0 || text == previousText))
        return;
    const std::wstring prefix = std::wstring(L"Плеть ") + name + L" ";
    if (flag != 1)
        events.Event(prefix + previousText + L" - конец");
    if (flag != 0)
        events.Event(prefix + text + L" - начало");
    // The state is replaced last because the end event still quotes the previous text.
    previousFlag = flag;
    previousText = text;
}

// Empty when there is no orientation or no radius at x, and the callers then queue no start event.
// Orientation -1 with three radii gives Кривая (Лв, 3R).
std::wstring CurveText(const VAprinfo& aprinfo, double x)
{
    const std::int32_t side = aprinfo.GetPassportCurveOrientation(x);
    const std::size_t radii = aprinfo.GetPassportRadiusCount(x);
    if (side == 0 || radii == 0)
        return std::wstring();
    return std::wstring(L"Кривая (") + (side < 0 ? L"Лв, " : L"Пр, ") + Number(radii) + L"R)";
}

// Radius 349.6, width 1530 and wear 0 give Радиус (R350/ШК1530). The conditions test the unrounded
// values, so a wear of 0.4 still adds /Изн0.
std::wstring RadiusText(const VAprinfo& aprinfo, double x)
{
    try
    {
        const VAprinfoPlanRadius radius = aprinfo.GetPassportCircularPart(x);
        std::wstring text = L"Радиус (R" + Number(std::lround(radius.radius));
        if (radius.width > 1520)
            text += L"/ШК" + Number(std::lround(radius.width));
        if (radius.wear > 0)
            text += L"/Изн" + Number(std::lround(radius.wear));
        return text + L")";
    }
    catch (const std::exception&)
    {
        // A lookup that throws costs the event its details but not the event itself, and the
        // checks after it still run.
        return L"Радиус (информация не доступна)";
    }
}

// q is the kind at the previous frame, r the kind at the current one. The sequence 1, 2, 3, 1
// yields the curve text, the radius text and the radius end; going from 3 to 2 also reports just
// the radius end.
void PlanEvents(VEventQueue& events, const VAprinfo& aprinfo, double previousX, double x, std::int32_t q,
                std::int32_t r)
{
    if (r == 2 && q == 1)
    {
        if (const std::wstring text = CurveText(aprinfo, x); !text.empty())
            events.Event(text);
    }
    else if (r == 1 && q == 2)
        events.Event(L"Кривая - конец");
    else if (r == 3 && q != 3)
        events.Event(RadiusText(aprinfo, x));
    else if (q == 3 && r != 3)
        events.Event(L"Радиус - конец");
    else if (r == 2 && q == 2)
    {
        // Kind 2 on both frames can hide a step from one curve straight into the next, so the
        // curve indices are compared. A negative index on either side leaves the pair unreported.
        const auto& curves = aprinfo.crvPassport.curvePlanList;
        const std::int64_t before = curves.FindIndex(previousX);
        const std::int64_t now = curves.FindIndex(x);
        if (before >= 0 && now >= 0 && before != now)
        {
            events.Event(L"Кривая - конец");
            if (const std::wstring text = CurveText(aprinfo, x); !text.empty())
                events.Event(text);
        }
    }
}

std::wstring SleeperText(std::int32_t kind)
{
    switch (kind)
    {
    case 0:
        return L"ж/б";
    case 1:
        return L"ж/б до 96 г.";
    case 2:
        return L"дерево";
    default:
        return L"не указано";
    }
}

// b is the current state and pb the previous one: 1 is the structure itself, 2 its protected zone.
// The sequence 0, 2, 1, 2, 0 gives the zone start, the name with its length, the structure's end
// and the zone's end.
void StructureEvents(VEventQueue& events, std::int32_t b, std::int32_t pb, std::int32_t length, const wchar_t* name,
                     const wchar_t* zoneStart)
{
    if (b == pb)
        return;
    if (b == 2 && pb == 0)
        events.Event(zoneStart);
    else if (b == 1)
        events.Event(std::wstring(name) + L" (" + Number(length) + L" м)");
    else if (pb == 1)
        events.Event(std::wstring(name) + L" - конец");
    else if (b == 0 && pb == 2)
        events.Event(std::wstring(name) + L" - охр.зона - конец");
}

bool HasTrainSpeed(const VSpeeds& speeds)
{
    return speeds.HasSpeed(PassengerCategory) || speeds.HasSpeed(FreightCategory);
}

} // namespace

void PushMarkMessage(bool flag, const std::wstring& text, std::deque<VKespMessageData>& queue,
                     const VWayCoord& wayCoord)
{
    if (flag)
        PushMessage(queue, MESSAGE_MARK, text, wayCoord);
}

void BuildRideEventLog(VPositionAnalyser& analyser, const VSituation& situation, bool switchMarks)
{
    const VAprinfo& aprinfo = situation.GetAprinfo();
    const VKespParameter& current = analyser.GetCurrentFrame();
    const VKespParameter& previous = analyser.GetPreviousFrame();
    const VFramePassportFields& passport = analyser.GetCurrentPassport();
    const VFramePassportFields& before = analyser.GetPreviousPassport();
    VRideInfoRecord& info = analyser.GetCurrentInfo();
    VRideInfoRecord& last = analyser.GetPreviousInfo();
    std::deque<VKespMessageData>& queue = analyser.GetQueue();
    const VWayCoord at = current.wayCoord;
    const double x = current.absCoord;
    VEventQueue events(queue, at);

    // 1-3. Irregularities of the frame sequence.
    if (current.frameNumber != 0 && current.frameNumber != previous.frameNumber + 1)
        VLogStream(LogLevelWarn) << L"Кадр #" << Number(current.frameNumber) << L" после #"
                                 << Number(previous.frameNumber);
    LogRichSignChange(L"левой", previous, current, PRM_RICH_LEFT);
    if (!previous.Slot(PRM_RICH_RIGHT).corrupt && current.Slot(PRM_RICH_RIGHT).corrupt)
        LogRichSignChange(L"правой", previous, current, PRM_RICH_RIGHT);

    // 4-5. Marks.
    const VOpMarkFlags& marks = current.opMark.flags;
    if (switchMarks)
    {
        static const std::pair<std::size_t, const wchar_t*> switchTexts[] = {
            {7, L"Стрелка левая (остряк)"},          {8, L"Стрелка правая (остряк)"},
            {11, L"Стрелка левая (остряк, ппр)"},    {12, L"Стрелка правая (остряк, ппр)"},
            {9, L"Стрелка левая (крестовина, ппр)"}, {10, L"Стрелка правая (крестовина, ппр)"},
            {13, L"Накладка левая (ппр)"},           {14, L"Накладка правая (ппр)"},
        };
        // The texts become strings only for the marks a frame has.
        for (const auto& [flag, text] : switchTexts)
            if (marks[flag])
                PushMarkMessage(true, text, queue, at);
    }
    static const std::pair<std::size_t, const wchar_t*> markTexts[] = {
        {1, L"Мост"}, {2, L"Радар"}, {3, L"Станция"}, {4, L"Стрелка"}, {5, L"Пикет"}, {6, L"Км. столб"},
    };
    for (const auto& [flag, text] : markTexts)
        if (marks[flag])
            PushMarkMessage(true, text, queue, at);
    // The tag as the binder gives it: once for a tag read over several frames.
    if (current.rfidTag != 0)
    {
        // The text takes 16 characters with its terminator, so 32 leave room. Tag 0x1A2B is padded
        // to RFID 0x00001A2B.
        wchar_t text[32];
        std::swprintf(text, 32, L"RFID 0x%08X", static_cast<unsigned>(current.rfidTag));
        PushMarkMessage(true, text, queue, at);
    }

    // 6-8. Direction, track distance, station or stage.
    // A text is copied only where it differs: the texts stay the same over most frames.
    if (info.dirCode != last.dirCode || info.wayName != last.wayName)
    {
        events.Event(L"Направление: " + info.dirName + L" (" + info.dirCode + L"-" + info.wayName + L")");
        last.dirCode = info.dirCode;
        last.wayName = info.wayName;
    }
    // A new direction name under the same code and way updates the record without an event; the
    // distance code below is treated likewise.
    if (info.dirName != last.dirName)
        last.dirName = info.dirName;
    if (info.pchFullName != last.pchFullName)
    {
        events.Event(L"Дистанция: " + info.pchFullName + L" (" + info.pchCode + L")");
        last.pchFullName = info.pchFullName;
    }
    if (info.pchCode != last.pchCode)
        last.pchCode = info.pchCode;
    if (info.pntCode != last.pntCode || info.stationText != last.stationText)
    {
        // c and p are the current and previous codes, with 0 for no station. Going from station 5
        // to station 7 ends the old one, then starts the new one; the stage texts are used only
        // when both codes are 0.
        const std::int32_t c = info.pntCode;
        const std::int32_t p = last.pntCode;
        const std::wstring& t = info.stationText;
        // pt refers into last, so the record may be overwritten only after the messages that quote
        // it.
        const std::wstring& pt = last.stationText;
        if (p != 0)
            events.Event(pt + L" (" + Number(p) + L") - конец");
        if (c != 0)
            events.Event(t + L" (" + Number(c) + L")");
        if (c == 0 && p == 0)
        {
            if (!pt.empty())
                events.Event(L"Перегон: " + pt + L" - конец");
            if (!t.empty())
                events.Event(L"Перегон: " + t);
        }
        last.pntCode = c;
        last.stationText = t;
    }

    // 9-13. Welded rails, running-in, line class and specialisation.
    WobEvents(events, L"левая", info.wobLeftFlag, info.wobLeftText, last.wobLeftFlag, last.wobLeftText);
    WobEvents(events, L"правая", info.wobRightFlag, info.wobRightText, last.wobRightFlag, last.wobRightText);
    // Only the kind is compared. A new speed under the same kind raises no event and is not
    // stored, so the end message quotes the speed taken when that kind began.
    if (info.runInKind != last.runInKind)
    {
        const auto speed = [](std::int32_t s) { return s == -1 ? std::wstring(L"-") : Number(s); };
        if (!last.runInKind.empty())
            events.Event(L"Обкатка (" + last.runInKind + L", " + speed(last.runInSpeed) + L") - конец");
        if (!info.runInKind.empty())
            events.Event(L"Обкатка (" + info.runInKind + L", " + speed(info.runInSpeed) + L") - начало");
        last.runInKind = info.runInKind;
        last.runInSpeed = info.runInSpeed;
    }
    if (info.lineClass != last.lineClass)
    {
        events.Event(L"Класс пути: " + info.lineClass);
        last.lineClass = info.lineClass;
    }
    if (info.lineSpec != last.lineSpec)
    {
        events.Event(L"Специализация пути: " + info.lineSpec);
        last.lineSpec = info.lineSpec;
    }

    // 14-24. The passport values of the frame.
    if (current.wayCoord.km != previous.wayCoord.km)
    {
        // The length is cut, not rounded: 1000.7 counts as 1000 and stays silent, while 999.9
        // becomes 999 and is reported.
        const auto length = static_cast<std::int64_t>(std::trunc(aprinfo.GetKmLength(current.wayCoord.km)));
        if (length != 1000)
            events.Event(L"Километр " + Number(current.wayCoord.km) + L": " + Number(length) + L" м");
    }
    if (!(passport.orderSpeeds == before.orderSpeeds))
        events.Event(L"Скорость по приказу " + passport.orderSpeeds.ToText());
    if (!(passport.tempSpeeds == before.tempSpeeds))
        events.Event(HasTrainSpeed(passport.tempSpeeds) ? L"Врем. огр. скорости " + passport.tempSpeeds.ToText()
                                                        : std::wstring(L"Врем. огр. скорости - конец"));
    if (!(passport.gaugeNorm == before.gaugeNorm))
        events.Event(L"Норма ШК " + Number(passport.gaugeNorm));
    if (passport.levelNorm != before.levelNorm && !passport.inLevelCurve)
        events.Event(L"Норма возвышения " + Number(passport.levelNorm));
    if (passport.sleeperKind != before.sleeperKind)
        events.Event(L"Тип шпал: " + SleeperText(passport.sleeperKind));
    StructureEvents(events, passport.bridge, before.bridge, passport.bridgeLength, L"Мост", L"Мост - охр.зона");
    StructureEvents(events, passport.tunnel, before.tunnel, passport.tunnelLength, L"Тоннель",
                    L"Тоннель - охр.зона - начало");
    PlanEvents(events, aprinfo, previous.absCoord, x, before.planElementKind, passport.planElementKind);
    // Only entering and leaving the circular kind matter here; moves between other kinds are
    // silent.
    if (passport.levelElementKind == ZL_ELEMENT_CIRCULAR && before.levelElementKind != ZL_ELEMENT_CIRCULAR)
        events.Event(L"Возвышение в кривой " + Number(situation.GetPassportLevelRounded(x)) + L" мм");
    else if (passport.levelElementKind != ZL_ELEMENT_CIRCULAR && before.levelElementKind == ZL_ELEMENT_CIRCULAR)
        events.Event(L"Возвышение в кривой - конец");
    if (passport.richThread != before.richThread)
        events.Event(std::wstring(L"Рихт. нить в прямых: ") + (passport.richThread == -1  ? L"левая"
                                                               : passport.richThread == 1 ? L"правая"
                                                                                          : L"не определено"));

    // 25. The way passed against the coordinates.
    if (previous.valid)
    {
        // The coordinate may fall while the way passed grows, hence the absolute value: distance
        // 100 to 101 with coordinate 5000 to 4999 gives 0. A step of 3 against a move of 1 gives 2
        // and is logged.
        const double difference =
            (current.distance - previous.distance) - std::fabs(current.coordinate - previous.coordinate);
        if (std::fabs(difference) > 1)
            VLogStream(LogLevelError) << L"Разница в шаге по wayPassed и absCoord " << Number(difference)
                                      << L" в точке " << Number(current.coordinate);
    }
}
