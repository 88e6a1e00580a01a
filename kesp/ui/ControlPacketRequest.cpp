/*
 * Turns the text of a control packet, XML or JSON, into a ride request: a description with its
 * settings and route, the start or stop command, and the detection options the packet asks for.
 * ReadControlPacket picks the loader by the first character, fills a tag tree, and hands it to the
 * reader of that format, which writes into the one request it shares with the helpers. A missing
 * mandatory field is logged and clears the request's sufficient flag, which no reader sets back.
 * Detection options are only collected while reading; ApplyDetectOptions puts them into the shared
 * options as a separate step.
 */
#include "kesp/ui/ControlPacketRequest.h"

#include <algorithm>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "baselib/types/Directions.h"
#include "calclib/options/VDetectOptions.h"
#include "kesp/acquisition/ConfigTextLoaders.h"
#include "kesp/acquisition/VFileConfig.h"
#include "kesp/acquisition/VKespRideDescr.h"

namespace
{
// A section with its direction-way and two points of its own, appended to the route.
VRideSection& AppendSection(VKespRideDescr& description)
{
    // The three objects are new for each section, so writing one section's points or way cannot
    // change another's. Both callers finish with the returned reference before the next section is
    // appended.
    description.route.emplace_back(std::make_shared<VDirWay>(), std::make_shared<VWayPoint>(),
                                   std::make_shared<VWayPoint>());
    return description.route.back();
}

const wchar_t* YesNo(bool value)
{
    return value ? L"да" : L"нет";
}

const wchar_t* StartStopText(int value)
{
    return value != 0 ? L"старт" : L"остановка";
}

// The value goes into the request as a copy of the option takes it.
void SetDetectOption(VControlPacketRequest& request, const wchar_t* key, const std::wstring& value)
{
    // What is stored is read back from the option, not taken from the argument, so the map can
    // hold a different text from the one passed in. ReadZeroLines depends on this.
    VOptionVar option = VDetectOptions::Instance().GetVar(key);
    option.SetValue(value);
    request.detectOptions[key] = option.GetValue();
}

const std::wstring& DetectOption(const VControlPacketRequest& request, const wchar_t* key)
{
    // at() throws for a key that was never set, so this is only for use after SetDetectOption with
    // the same key.
    return request.detectOptions.at(key);
}

// "факт" is none of the choices, so the option falls back to its default before the packet's value applies.
void ReadZeroLines(const VTagTree& tree, const std::wstring& key, VControlPacketRequest& request)
{
    SetDetectOption(request, L"PASSPORT", L"факт");
    if (HasText(tree, key))
    {
        // The position in the array is the packet's code: "2" gives the third choice. Codes are
        // compared as text, so "02" or "4" matches nothing and the default set above stays.
        static const wchar_t* const choices[] = {L"кривые ДИ", L"кривые ЕКАСУИ", L"кривые ВЕЛТА",
                                                 L"автоматический выбор"};
        const std::wstring& value = GetTextRef(tree, key);
        for (int code = 0; code < 4; ++code)
            if (value == std::to_wstring(code))
                SetDetectOption(request, L"PASSPORT", choices[code]);
    }
    WriteLog(LogLevelDebug, L"Нулевая линия: " + DetectOption(request, L"PASSPORT"));
}

std::int32_t RideKindOf(const std::wstring& value)
{
    // Only the exact texts "0" to "3" are kinds of their own: "3" gives 3, while "7" or "03" gives
    // 4, the same value both readers use when the field is absent.
    for (int kind = 0; kind < 4; ++kind)
        if (value == std::to_wstring(kind))
            return kind;
    return 4;
}

// Reads the fields under registrationStart. It keeps references only, so the tree and the request
// must outlive it, and the request's description must already exist.
class XmlReader
{
public:
    XmlReader(const VTagTree& tree, VControlPacketRequest& request) : tree(tree), request(request) {}

    // The text of the field; an error line and an insufficient packet when it is missing.
    bool Required(const wchar_t* field, std::wstring& value)
    {
        const std::wstring key = std::wstring(L"registrationStart/") + field;
        if (!HasText(tree, key))
        {
            WriteLog(LogLevelError, L"В управляющем файле XML не найдено поле: " + key);
            request.sufficient = false;
            return false;
        }
        value = GetTextRef(tree, key);
        return true;
    }
    // Leaves value untouched when the field is missing. Read reuses one variable for many fields,
    // so after a false result it still holds the text of an earlier field and must not be used.
    bool Optional(const wchar_t* field, std::wstring& value) const
    {
        const std::wstring key = std::wstring(L"registrationStart/") + field;
        if (!HasText(tree, key))
            return false;
        value = GetTextRef(tree, key);
        return true;
    }
    void Read();

private:
    const VTagTree& tree;
    VControlPacketRequest& request;
};

// A missing mandatory field does not end the reading, so one pass logs all that are absent. The
// section at the end is built from what was read before it, so that part has to stay last.
void XmlReader::Read()
{
    VKespRideDescr& d = *request.description;
    VKespConfig& s = d.settings;
    VRideSection& section = AppendSection(d);
    std::wstring value;
    if (Required(L"direction", value))
    {
        section.dirWay->directionCode = value;
        WriteLog(LogLevelDebug, L"Направление " + value);
    }
    if (Required(L"putNumber", value))
    {
        section.dirWay->wayNumber = value;
        WriteLog(LogLevelDebug, L"Путь " + value);
    }
    if (Required(L"startCOORD_KM", value))
    {
        d.startPosition.km = TextToInt(value);
        WriteLog(LogLevelDebug, L"Точка старта, км: " + value);
    }
    // Without this field the metres keep the value the new description came with.
    if (Optional(L"startCOORD_M", value))
    {
        d.startPosition.m = static_cast<float>(TextToInt(value));
        WriteLog(LogLevelDebug, L"Точка старта, м: " + value);
    }
    if (Required(L"startType", value))
    {
        const bool fromButton = value == L"1";
        // The flags come in with the copied settings, so each one is written for both start types;
        // otherwise a start mode left on in the settings would mix with the one the packet asks
        // for.
        s.StartStation.value = s.StartSwitch.value = s.StartPicket.value = s.StartBridge.value = false;
        s.StartFromButton.value = s.StartKMS.value = s.ConfirmCoord.value = fromButton;
        s.SensorCoord.value = s.ExtraChrouteKeepGoing.value = !fromButton;
        WriteLog(LogLevelDebug, std::wstring(L"Подтверждение точки старта: ") + YesNo(fromButton));
    }
    if (Required(L"kmChange", value))
    {
        // Only "1" means growing kilometres; any other text gives -1.
        d.kmDirection = value == L"1" ? 1 : -1;
        WriteLog(LogLevelDebug, L"Приращение координаты: " + CoordDirectionText(d.kmDirection));
    }
    if (Required(L"Inst_num", value))
    {
        // Any code other than "0" and "2" falls to the last choice here, whereas the JSON reader
        // leaves the option unset for a code it does not know.
        SetDetectOption(request, L"INSTRUCTION",
                        value == L"0" ? L"ЦП-515" : value == L"2" ? L"ЦП-617" : L"ЦДИ-436/р");
        WriteLog(LogLevelDebug, L"Инструкция: " + DetectOption(request, L"INSTRUCTION"));
    }
    ReadZeroLines(tree, L"registrationStart/Zero_line", request);
    // Set before the optional field is looked up, so that a packet without it still gets a
    // definite kind.
    d.rideKind = 4;
    if (Optional(L"rideType", value))
    {
        d.rideKind = RideKindOf(value);
        WriteLog(LogLevelDebug, L"Тип проезда: " + RideKindText(d.rideKind));
    }
    if (Required(L"RegStart", value))
    {
        request.startStop = TextToInt(value);
        WriteLog(LogLevelDebug, std::wstring(L"Управление проездом: ") + StartStopText(request.startStop));
    }
    if (Optional(L"roadBaseID", value))
    {
        request.databaseId = value;
        WriteLog(LogLevelDebug, L"ID базы: " + value);
    }
    else
        WriteLog(LogLevelWarn, L"В управляющем файле XML не найдено поле: registrationStart/roadBaseID");
    if (Required(L"seansID", value))
    {
        request.client.rideId = value;
        WriteLog(LogLevelDebug, L"ID сеанса: " + value);
    }
    if (Required(L"seansFragID", value))
    {
        request.client.sessionId = value;
        WriteLog(LogLevelDebug, L"ID фрагмента: " + value);
    }
    if (Optional(L"chief", value))
    {
        d.chief = value;
        WriteLog(LogLevelDebug, L"Начальник смены: " + value);
    }
    std::wstring folder;
    if (Optional(L"dfxPath", folder))
        WriteLog(LogLevelDebug, L"Папка DFX: " + folder);
    std::wstring file;
    if (Optional(L"dfxFilename", file))
        WriteLog(LogLevelDebug, L"Файл DFX: " + file);
    // Either part alone is enough to set the file name; with neither, dfxFile is left as it was.
    if (!folder.empty() || !file.empty())
        d.dfxFile = VFileName(folder, file);

    // This format gives one point and a direction, not an end, so the section is made one
    // kilometre long: a start at km 12 m 300 with direction -1 ends at km 11 m 300. The way range
    // stays at the start point, as only the section's end is moved.
    section.start->position = section.end->position = d.startPosition;
    section.dirWay->wayRange.start = section.dirWay->wayRange.end = d.startPosition;
    section.end->position.km += d.kmDirection;
    // Copied only now because the ride and session identifiers were put into request.client by the
    // fields above.
    section.client = request.client;
}

// Reads the fields under common and ombrik, with the same lifetime needs as XmlReader. Missing
// only records the failure; whether to go on is up to the calling code.
class JsonReader
{
public:
    JsonReader(const VTagTree& tree, VControlPacketRequest& request) : tree(tree), request(request) {}
    void Read();

private:
    bool Has(const std::wstring& key) const { return HasText(tree, key); }
    const std::wstring& Text(const std::wstring& key) const { return GetTextRef(tree, key); }
    void Missing(const std::wstring& message)
    {
        WriteLog(LogLevelError, message);
        request.sufficient = false;
    }
    void ReadBindingButtons();
    void ReadRoute();

    const VTagTree& tree;
    VControlPacketRequest& request;
};

void JsonReader::Read()
{
    VKespRideDescr& d = *request.description;
    VKespConfig& s = d.settings;
    request.databaseId = L"default";
    if (Has(L"common/guid"))
    {
        request.client.rideId = Text(L"common/guid");
        WriteLog(LogLevelDebug, L"GUID: " + request.client.rideId);
    }
    else
        Missing(L"В управляющей посылке не указан GUID");
    // Without a command it is unknown whether the rest is needed, so the reading ends here.
    if (!Has(L"common/regStatus"))
    {
        Missing(L"В управляющей посылке не найдена команда старт/стоп");
        return;
    }
    request.startStop = TextToInt(Text(L"common/regStatus"));
    WriteLog(LogLevelDebug, std::wstring(L"Управление проездом: ") + StartStopText(request.startStop));
    // A stop needs no more than the identifier and the command, and its missing route is not an
    // error. A start without the identifier ends here too, so in both cases the description's
    // route has no section added.
    if (!request.sufficient || request.startStop == 0)
        return;

    d.rideKind = Has(L"ombrik/ride") ? RideKindOf(Text(L"ombrik/ride")) : 4;
    WriteLog(LogLevelDebug, L"Тип проезда: " + RideKindText(d.rideKind));
    if (Has(L"ombrik/start"))
    {
        const bool fromButton = Text(L"ombrik/start") == L"1";
        // The remaining start flags are not touched here: they keep the values from the settings
        // unless ReadBindingButtons changes them.
        s.StartFromButton.value = fromButton;
        s.SensorCoord.value = s.ExtraChrouteKeepGoing.value = !fromButton;
        WriteLog(LogLevelDebug, std::wstring(L"Старт от кнопки: ") + YesNo(fromButton));
    }
    else
        Missing(L"В управляющей посылке не найдено описание точки старта");
    ReadBindingButtons();
    if (Has(L"ombrik/repway"))
    {
        const std::wstring& text = Text(L"ombrik/repway");
        const std::int32_t button = TextToInt(text);
        // The range covers the button codes 0 to 4. A number outside it, such as 5 or -1, means
        // leaving the route without a button, and ChrouteButton then keeps its earlier value.
        if (button >= 0 && button <= 4)
        {
            s.ImmediateChroute.value = false;
            s.ChrouteButton.value = button;
            WriteLog(LogLevelDebug, L"Кнопка точки съезда: " + std::to_wstring(button));
        }
        else
        {
            s.ImmediateChroute.value = true;
            WriteLog(LogLevelDebug, L"Съезд без кнопки [ombrik/repway=" + text + L"]");
        }
    }
    else
    {
        s.ImmediateChroute.value = true;
        WriteLog(LogLevelDebug, L"Съезд без кнопки [отсутствует параметр ombrik/repway]");
    }
    if (Has(L"ombrik/Instr"))
    {
        const std::wstring& code = Text(L"ombrik/Instr");
        // An unknown code adds nothing to the map, so ApplyDetectOptions will not change the
        // instruction.
        if (code == L"0")
            SetDetectOption(request, L"INSTRUCTION", L"ЦП-515");
        else if (code == L"2")
            SetDetectOption(request, L"INSTRUCTION", L"ЦП-617");
        else if (code == L"1")
            SetDetectOption(request, L"INSTRUCTION", L"ЦДИ-436/р");
        // Looked up with find, not DetectOption, because the key may be absent after an unknown
        // code; the log then names the instruction currently in force.
        const auto set = request.detectOptions.find(L"INSTRUCTION");
        WriteLog(LogLevelDebug, L"Инструкция: " + (set != request.detectOptions.end()
                                                       ? set->second
                                                       : VDetectOptions::Instance().GetVar(L"INSTRUCTION").GetValue()));
    }
    else
    {
        SetDetectOption(request, L"INSTRUCTION", L"ЦДИ-436/р");
        WriteLog(LogLevelWarn, L"В управляющей посылке не указана инструкция (по умолчанию 436)");
    }
    ReadZeroLines(tree, L"ombrik/zeroLiner", request);
    ReadRoute();
}

// The buttons come either as a counted list or as a single value, which may sit in a button field
// or directly in bindpk. With neither, the flags keep the values from the settings.
void JsonReader::ReadBindingButtons()
{
    VKespConfig& s = request.description->settings;
    // The order is the packet's button code: 0 is StartKMS and 4 is StartBridge. Reordering the
    // array changes what the codes mean.
    VConfigValue<bool>* buttons[5] = {&s.StartKMS, &s.StartStation, &s.StartSwitch, &s.StartPicket, &s.StartBridge};
    const std::wstring countKey = L"ombrik/bindpk/" + RecordCountSuffix;
    if (tree.Contains(countKey))
    {
        const std::int64_t count = tree.GetInt(countKey, 0);
        WriteLog(LogLevelDebug, L"buttonCount " + std::to_wstring(count));
        for (std::int64_t i = 0; i < count; ++i)
        {
            const std::wstring& value = Text(L"ombrik/bindpk#" + std::to_wstring(i) + L"/button");
            // An entry only switches its flag on, so several entries add up: "1" and "3" turn on
            // StartStation and StartPicket.
            for (int code = 0; code < 5; ++code)
                if (value == std::to_wstring(code))
                    buttons[code]->value = true;
            WriteLog(LogLevelDebug, L"Кнопка привязки координат [" + std::to_wstring(i + 1) + L"/" +
                                        std::to_wstring(count) + L"]: " + value);
        }
        return;
    }
    const std::wstring key = Has(L"ombrik/bindpk/button") ? L"ombrik/bindpk/button" : L"ombrik/bindpk";
    if (!Has(key))
        return;
    const std::wstring& value = Text(key);
    // A single value writes all five flags, so "2" leaves StartSwitch on and the other four off.
    for (int code = 0; code < 5; ++code)
        buttons[code]->value = value == std::to_wstring(code);
    WriteLog(LogLevelDebug, L"Кнопка привязки координат: " + value);
}

void JsonReader::ReadRoute()
{
    VKespRideDescr& d = *request.description;
    const std::wstring countKey = L"common/route/" + RecordCountSuffix;
    const std::int64_t count = tree.Contains(countKey) ? tree.GetInt(countKey, 0) : 0;
    // At least one pass is made. With a count of 2 the keys begin with common/route#0/ and
    // common/route#1/; with no count the route is read as one plain object under common/route/. A
    // packet with no route at all therefore still gets a section, and its missing fields are
    // logged.
    for (std::int64_t i = 0; i < std::max<std::int64_t>(count, 1); ++i)
    {
        const std::wstring prefix = count < 1 ? L"common/route/" : L"common/route#" + std::to_wstring(i) + L"/";
        VRideSection& section = AppendSection(d);
        const auto has = [&](const wchar_t* field) { return Has(prefix + field); };
        const auto text = [&](const wchar_t* field) -> const std::wstring& { return Text(prefix + field); };
        // The bounds are taken all together or not at all, so a section never gets a start from
        // the packet without its end.
        if (has(L"start_km") && has(L"start_m") && has(L"end_km") && has(L"end_m"))
        {
            const VWayCoord start(TextToInt(text(L"start_km")), static_cast<float>(TextToInt(text(L"start_m"))));
            const VWayCoord end(TextToInt(text(L"end_km")), static_cast<float>(TextToInt(text(L"end_m"))));
            section.start->position = start;
            section.end->position = end;
            section.dirWay->wayRange.start = start;
            section.dirWay->wayRange.end = end;
            section.client = request.client;
            // The ride starts where its first section does and takes its direction from it; later
            // sections change neither.
            if (i == 0)
            {
                d.startPosition = start;
                // Metres decide only within the same kilometre: from km 12 m 300 to km 12 m 100
                // gives -1, from km 12 m 900 to km 13 m 0 gives 1. Equal points also give 1.
                const bool before = end.km < start.km || (end.km == start.km && end.m < start.m);
                d.kmDirection = before ? -1 : 1;
            }
        }
        else
            Missing(L"В управляющей посылке не указаны границы участка (start_km, start_m, end_km, end_m)");
        if (has(L"siteid"))
            section.dirWay->roadNumber = text(L"siteid");
        else
            Missing(L"В управляющей посылке не указан номер дороги (siteid)");
        if (has(L"upnom"))
            section.dirWay->directionCode = text(L"upnom");
        else
            Missing(L"В управляющей посылке не указан код направления (upnom)");
        if (has(L"putnom"))
            section.dirWay->wayNumber = text(L"putnom");
        else
            Missing(L"В управляющей посылке не указан номер пути (putnom)");
        if (has(L"start_type"))
            section.start->kind = text(L"start_type") == L"1" ? PointSwitch : PointArbitrary;
        else
            Missing(L"В управляющей посылке не указан тип точки начала участка (start_type)");
        if (has(L"end_type"))
            section.end->kind = text(L"end_type") == L"1" ? PointSwitch : PointArbitrary;
        else
            Missing(L"В управляющей посылке не указан тип точки конца участка (end_type)");
    }
}
} // namespace

// The result has a description even when the text could not be read, so callers tell the outcomes
// apart by recognised and sufficient, not by a null pointer.
VControlPacketRequest ReadControlPacket(const std::wstring& text, const VKespConfig& settings)
{
    VControlPacketRequest request;
    request.description = std::make_shared<VKespRideDescr>();
    // Copied before the reading, as the readers overwrite only the settings the packet speaks of.
    request.description->settings = settings;
    request.description->sourceKind = SourceNetwork;
    request.client = GetClientInfo();

    VTagTree tree;
    const std::wstring trimmed = Trim(text);
    bool loaded = false;
    // Leading blanks are ignored for choosing the format, but the loader is given the text
    // untrimmed. Empty text or any other first character leaves loaded false.
    if (!trimmed.empty() && trimmed.front() == L'<')
        loaded = LoadXmlText(tree, text);
    else if (!trimmed.empty() && trimmed.front() == L'{')
        loaded = LoadJsonText(tree, text);
    request.description->importFormat = GetTextRef(tree, FormatImportedKey);
    if (!loaded)
    {
        WriteLog(LogLevelError, L"Не опознанный формат посылки");
        request.sufficient = false;
        return request;
    }
    request.recognised = true;
    // The reader is chosen by the format noted in the tree, not by the first character again.
    if (request.description->importFormat == L"xml")
        XmlReader(tree, request).Read();
    else
        JsonReader(tree, request).Read();
    if (!request.sufficient)
        WriteLog(LogLevelError, L"Недостаточно данных для старта поездки");
    return request;
}

// Changes the options shared by the whole program, so it affects whatever reads them afterwards.
// Options the map does not name keep their values.
void ApplyDetectOptions(const std::map<std::wstring, std::wstring>& options)
{
    for (const auto& [key, value] : options)
        VDetectOptions::Instance().GetVar(key).SetValue(value);
}
