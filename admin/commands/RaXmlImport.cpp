/*
 * Brings beacon shifts, sleepers or rail gaps from outside XML files into ride files. The three
 * entry functions differ only in the VRaKind they give to VRaImportRun, which opens each ride,
 * finds its XML file by GUID or base name, calls ReadRaXml and then adds the history line and
 * saves. ReadRaXml checks the XML first, then empties the ride's old data, binds each record to a
 * frame through VBinder and stores it with the function of its kind. A record that fails is logged
 * and skipped, while a file that fails leaves the run going or ends it, depending on the kind.
 */
#include "admin/commands/RaXmlImport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <unordered_set>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/xml/xml.h>

#include "admin/commands/ProgressScale.h"
#include "admin/commands/RideOpening.h"
#include "baselib/digest/Base64.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VFeatureMark.h"
#include "calclib/joints/VPictureList.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/signal/VZazor.h"
#include "uilib/common/CaptionedPicture.h"
#include "uilib/common/OutsideXml.h"
#include "uilib/common/VProgressWindow.h"

namespace
{
// The texts and rules in which the three imports differ.
struct VRaKindTexts
{
    // Heads the progress window and begins the text of an interrupted run.
    const wchar_t* title;
    // The option key under which the folder of the XML files is looked up.
    const wchar_t* folderKey;
    const wchar_t* fileLine;
    // Begins the failure for an XML file without records; the path follows directly, so the text
    // ends in a space.
    const wchar_t* emptyRoot;
    const wchar_t* name;       // of the progress texts: name + ": 10% (…)"
    const wchar_t* history;    // the history line is history + " (" + summary + ")"
    const wchar_t* boxCaption;
    const wchar_t* totalLine;
    bool sysCoordToErrors;     // a missing system coordinate also goes to errors
    bool badStartEndsRun;      // an invalid start coordinate ends the run instead of skipping the file
};

// The tables are static, so the reference that VRaImportRun keeps stays valid. They are filled by
// position: a new field of VRaKindTexts needs its value at the same place in all three.
const VRaKindTexts& TextsOf(VRaKind kind)
{
    static const VRaKindTexts beacons{L"Импорт сдвижек маячных меток от Радиоавионики", L"RA_BEACONS_XML_FOLDER",
                                      L"Импорт сдвижек маячных меток из файла ",
                                      L"XML не содержит сдвижек маячных меток ", L"Импорт сдвижек маячных меток",
                                      L"Импорт сдвижек маячных меток от Радиоавионики",
                                      L"Импорт сдвижек маячных меток завершен с ошибками",
                                      L"Всего сдвижек маячных меток: ", false, true};
    static const VRaKindTexts sleepers{L"Импорт шпал от Радиоавионики", L"RA_SLEEPERS_XML_FOLDER",
                                       L"Импорт шпал из файла ", L"XML не содержит шпал ", L"Импорт шпал",
                                       L"Импорт шпал от Радиоавионики", L"Импорт шпал завершен с ошибками",
                                       L"Всего шпал: ", true, false};
    static const VRaKindTexts gaps{L"Импорт зазоров от Радиоавионики", L"RA_ZAZ_XML_FOLDER", L"Импорт зазоров из файла ",
                                   L"XML не содержит зазоров: ", L"Импорт зазоров", L"Импорт зазоров от Радиоавионики",
                                   L"Импорт зазоров завершен с ошибками", L"Всего зазоров: ", true, true};
    return kind == VRaKind::Beacons ? beacons : kind == VRaKind::Sleepers ? sleepers : gaps;
}

// A missing attribute gives the same empty text as an empty one, so the callers do not tell the
// two apart.
std::wstring Attribute(const wxXmlNode& node, const wchar_t* name)
{
    return node.GetAttribute(name, wxString()).ToStdWstring();
}

// The whole text must be an integer that fits a long: "12" passes, while "12.5", "12a" and the
// empty text fail.
bool ParseInt(const std::wstring& text, long& value)
{
    return !text.empty() && wxString(text).ToLong(&value);
}

// Reads with a decimal point whatever the locale: "12.5" passes, "12,5" fails.
bool ParseNumber(const std::wstring& text, double& value)
{
    return !text.empty() && wxString(text).ToCDouble(&value);
}

// A per-file failure: into the log and, with a line feed, into errors.
void Fail(std::wstring& errors, const std::wstring& text)
{
    WriteLog(LogLevelError, text);
    errors += text + L"\n";
}

// Takes the direct child elements under whatever tag name; text and comment nodes between them are
// no records. The pointers belong to the document, which must outlive the result.
std::vector<const wxXmlNode*> Records(const wxXmlNode& root)
{
    std::vector<const wxXmlNode*> records;
    for (const wxXmlNode* node = root.GetChildren(); node; node = node->GetNext())
        if (node->GetType() == wxXML_ELEMENT_NODE)
            records.push_back(node);
    return records;
}

// What the binding of the records of one ride works with.
struct VBinder
{
    // The ride must have ABS_COORD and APRINFO loaded, and RA_SYSCOORD too unless the mode is
    // Track.
    VDataSet& ride;
    VRaBinding mode;
    // Serves the log messages, so that a bad record can be traced to its file.
    std::wstring xmlPath;
    // The absolute coordinate of the first record; ReadRaXml sets it for SystemAfter120, the one
    // mode that reads it.
    double start = 0;

    // The frame of the record, -1 (logged) when it cannot be bound.
    std::int64_t Bind(const wxXmlNode& record) const
    {
        // In this mode km and m are not needed for the binding, so faulty ones do not cost the
        // record its place.
        if (mode == VRaBinding::System)
            return BySystem(record);
        const std::wstring kmText = Attribute(record, L"km");
        const std::wstring mText = Attribute(record, L"m");
        long km = 0;
        double m = 0;
        if (!ParseInt(kmText, km))
        {
            WriteLog(LogLevelError,
                     L"Привязка к путевой координате не удалась: неверный километр: " + kmText + L"(" + xmlPath + L")");
            return -1;
        }
        if (!ParseNumber(mText, m))
        {
            WriteLog(LogLevelError,
                     L"Привязка к путевой координате не удалась: неверный метр: " + mText + L"(" + xmlPath + L")");
            return -1;
        }
        const double abs = ride.GetAprinfo().GetAbsCoord(VWayCoord(static_cast<std::int32_t>(km), static_cast<float>(m)));
        // The distance counts in both directions. With a start of 5000, a record at 5119.9 is
        // bound by its way coordinate, while those at 5120 and 4880 go by the system coordinate.
        if (mode == VRaBinding::SystemAfter120 && std::fabs(abs - start) >= 120.0)
            return BySystem(record);
        // BAD_INDEX has to be caught before the cast, as the callers know only a negative frame as
        // a failure.
        const std::uint64_t frame = ride.GetAbsCoord().FindIndex(abs, VClamp::Off);
        if (frame == BAD_INDEX)
        {
            WriteLog(LogLevelError, L"Не удалось определить индекс кадра для абс. координаты " + std::to_wstring(abs));
            WriteLog(LogLevelDebug, kmText + L" km, " + mText + L" m");
            return -1;
        }
        return static_cast<std::int64_t>(frame);
    }

    // Finds the frame whose system coordinate equals the record's syskoor; -1, after a line in the
    // log, when there is none.
    std::int64_t BySystem(const wxXmlNode& record) const
    {
        const std::wstring text = Attribute(record, L"syskoor");
        // The range is written as a negated condition because comparisons with a NaN are false: a
        // NaN is thus refused along with values out of range. Converting such values to 32 bits
        // would be undefined.
        double value = 0;
        // The trolley counts its system coordinate in 32 bits: a value outside them (or not a number) is no frame's.
        if (!ParseNumber(text, value) || !(value >= 0 && value < 4294967296.0))
        {
            WriteLog(LogLevelError, L"Неверная системная координата [" + text + L"] (" + xmlPath + L")");
            return -1;
        }
        // A fraction is dropped, so 1234.9 looks for 1234.
        const auto cut = static_cast<std::uint32_t>(value);
        const std::uint64_t frame = ride.GetUlongParameter(PRM_RA_SYSCOORD).FindValue(cut);
        if (frame == BAD_INDEX)
        {
            WriteLog(LogLevelError, L"Не удалось найти индекс кадра по системной координате " + std::to_wstring(cut));
            return -1;
        }
        // The system coordinate of a file may run on past the ride's last frame.
        const std::uint64_t frames = ride.GetAbsCoord().GetCount();
        // Without this bound PlaceText and the stores would read the absolute coordinate or the
        // temperature at a frame beyond the ride.
        if (frame >= frames)
        {
            WriteLog(LogLevelError, L"Индекс кадра " + std::to_wstring(frame) + L" по системной координате " +
                                        std::to_wstring(cut) + L" вне проезда (кадров: " + std::to_wstring(frames) +
                                        L")");
            return -1;
        }
        return static_cast<std::int64_t>(frame);
    }

    // Names the place of a frame in messages about duplicates. The frame must come from a
    // successful Bind, as it is used as an index without a check.
    std::wstring PlaceText(std::int64_t frame) const
    {
        return KmPosText(ride.GetAprinfo().GetWayCoord(ride.GetAbsCoord().GetItem(static_cast<std::uint64_t>(frame))));
    }
};

// The frame sets of the duplicates, one per rail (the sleepers use the left one only).
struct VTaken
{
    // A frame found here has been claimed by an earlier record of the same XML file, so the first
    // record wins and later ones are logged as duplicates. The sets start empty for each file.
    std::unordered_set<std::int64_t> left;
    std::unordered_set<std::int64_t> right;
};

// Stores one shift for the left rail, the right rail or both; false, after a line in the log, when
// the record is left out.
bool StoreBeacon(VDataSet& ride, const wxXmlNode& record, const VBinder& binder, VTaken& taken)
{
    const std::int64_t frame = binder.Bind(record);
    if (frame < 0)
        return false;
    const std::wstring thread = Attribute(record, L"thread");
    if (thread != L"0" && thread != L"1" && thread != L"2")
    {
        WriteLog(LogLevelError, L"Ошибочное значение параметра thread: " + thread);
        return false;
    }
    // Read before the frame is claimed, so a record with a bad Val does not block a later one at
    // the same place.
    const std::wstring valText = Attribute(record, L"Val");
    double value = 0;
    if (!ParseNumber(valText, value))
    {
        WriteLog(LogLevelError, L"Ошибочное значение Val: " + valText);
        return false;
    }
    // Thread 0 is the left rail, 1 the right and 2 both, for which neither comparison excludes a
    // side.
    const bool left = thread != L"1";
    const bool right = thread != L"0";
    if (left && !taken.left.insert(frame).second)
    {
        WriteLog(LogLevelError,
                 L"Уже был импортирована левая свижка маячной метки с координатой " + binder.PlaceText(frame));
        return false;
    }
    if (right && !taken.right.insert(frame).second)
    {
        WriteLog(LogLevelError,
                 L"Уже был импортирована правая свижка маячной метки с координатой " + binder.PlaceText(frame));
        return false;
    }
    // For thread 2 the same entry goes into both lists.
    const VUgon ugon{static_cast<std::uint64_t>(frame), static_cast<float>(value), false};
    if (left)
        ride.GetUgonList(PRM_BEACONS_LEFT).Add(ugon);
    if (right)
        ride.GetUgonList(PRM_BEACONS_RIGHT).Add(ugon);
    return true;
}

// A sleeper is its frame alone: the value of the entry stays 0 and the left set serves for the
// whole track.
bool StoreSleeper(VDataSet& ride, const wxXmlNode& record, const VBinder& binder, VTaken& taken)
{
    const std::int64_t frame = binder.Bind(record);
    if (frame < 0)
        return false;
    if (!taken.left.insert(frame).second)
    {
        WriteLog(LogLevelError, L"Уже был импортирована шпала с координатой " + binder.PlaceText(frame));
        return false;
    }
    ride.GetUgonList(PRM_SLEEPERS).Add(VUgon{static_cast<std::uint64_t>(frame), 0.0f, false});
    return true;
}

// One field of a joint record: the warning's beginning when the text fails its rule.
struct VGapFields
{
    // References only: the object must not outlive the mark, the record and the path it was made
    // from.
    VFeatureMark& mark;
    const wxXmlNode& record;
    const std::wstring& xmlPath;

    // Closes the bracket that the beginning has to leave open: "Неверный километр [" with the text
    // "abc" gives "Неверный километр [abc] (path)".
    void Warn(const wchar_t* what, const std::wstring& text, int level = LogLevelWarn) const
    {
        WriteLog(level, what + text + L"] (" + xmlPath + L")");
    }

    // An integer in [low, high]; empty gives the default when there is one.
    void Int(const wchar_t* key, const wchar_t* warning, long low, long high, void (*write)(VFeatureMark&, std::int64_t),
             const long* emptyDefault = nullptr) const
    {
        // A bad value costs only the field: the mark stays as it was and the record goes on.
        // Without a default an empty text fails to parse and is warned about too.
        const std::wstring text = Attribute(record, key);
        long value = 0;
        if (text.empty() && emptyDefault)
            write(mark, *emptyDefault);
        else if (ParseInt(text, value) && value >= low && value <= high)
            write(mark, value);
        else
            Warn(warning, text);
    }

    // Empty and "0" are false, "1" true.
    template <class Writer> void Flag(const wchar_t* key, const wchar_t* warning, Writer write) const
    {
        // Texts such as "true" or "01" are neither value, so they leave the field unwritten with a
        // warning.
        const std::wstring text = Attribute(record, key);
        if (text.empty() || text == L"0")
            write(mark, false);
        else if (text == L"1")
            write(mark, true);
        else
            Warn(warning, text);
    }
};

// A JPEG picture of the joint in Base64 as the PNG of 640 × 480; false when the text is no such picture (a joint
// record keeps its place without one).
bool MakeJointPicture(const std::wstring& base64, std::vector<std::uint8_t>& png)
{
    // Both the JPEG reader and the PNG writer used below have to be registered with wxImage before
    // they can work.
    RegisterPictureHandlers();
    std::string bytes;
    try
    {
        // The characters are narrowed one by one, which suffices for Base64 since its alphabet is
        // ASCII.
        bytes = Base64Decode(std::string(base64.begin(), base64.end()));
    }
    catch (const std::exception&)
    {
        return false;
    }
    // The stream reads the bytes in place without copying them, so the string must live as long as
    // the stream.
    wxMemoryInputStream input(bytes.data(), bytes.size());
    wxImage image;
    // Silences the messages of wxWidgets until the function returns; StoreGap logs one warning for
    // a bad picture instead.
    wxLogNull quiet;
    if (bytes.empty() || !image.LoadFile(input, wxBITMAP_TYPE_JPEG))
        return false;
    // Stretches the picture to this size whatever its proportions.
    image.Rescale(640, 480, wxIMAGE_QUALITY_HIGH);
    wxMemoryOutputStream output;
    if (!image.SaveFile(output, wxBITMAP_TYPE_PNG))
        return false;
    png.resize(output.GetSize());
    output.CopyTo(png.data(), png.size());
    return true;
}

// Turns one joint record into a joint mark, a gap, a temperature and perhaps a picture. A bad
// side, place or gap value rejects the record; the other faulty fields cost only a warning.
bool StoreGap(VDataSet& ride, const wxXmlNode& record, const VBinder& binder, VTaken& taken)
{
    const std::wstring& xmlPath = binder.xmlPath;
    const std::wstring leftText = Attribute(record, L"left");
    if (leftText != L"1" && leftText != L"0")
    {
        WriteLog(LogLevelError, L"Неверная сторона нити [" + leftText + L"] (" + xmlPath + L")");
        return false;
    }
    // Here "1" is the left rail. The CSV rows of the gap export count the other way round, with 0
    // for the left.
    const bool left = leftText == L"1";
    const std::int64_t frame = binder.Bind(record);
    if (frame < 0)
        return false;
    // Each rail has its own set, so a left and a right joint may share a frame.
    if (!(left ? taken.left : taken.right).insert(frame).second)
    {
        WriteLog(LogLevelError, std::wstring(L"Уже был импортирован ") + (left ? L"левый" : L"правый") +
                                    L" зазор с координатой " + binder.PlaceText(frame));
        return false;
    }

    // The mark is filled apart from the ride, whose lists are touched only after the last check. A
    // record rejected for its val thus leaves no entry in one list without its partner in another.
    VFeatureMark mark;
    mark.index = frame;
    const VGapFields fields{mark, record, xmlPath};
    long number = 0;
    double real = 0;
    // The text has to be an integer here, whereas the binding takes fractions: "1234.5" can bind
    // the record and still leave this field unset with a warning.
    if (const std::wstring text = Attribute(record, L"syskoor"); ParseInt(text, number))
        VFeatureMark::WriteSyskoor(mark, number);
    else
        WriteLog(LogLevelWarn, L"Неверная системная координата: " + text + L"(" + xmlPath + L")");
    if (const std::wstring text = Attribute(record, L"km"); ParseInt(text, number))
        VFeatureMark::WriteKm(mark, number);
    else
        fields.Warn(L"Неверный километр [", text);
    if (const std::wstring text = Attribute(record, L"m"); ParseNumber(text, real))
        VFeatureMark::WriteM(mark, real);
    else
        fields.Warn(L"Неверный метр [", text, LogLevelError);
    VFeatureMark::WriteLeft(mark, left);
    const std::wstring tempText = Attribute(record, L"temp");
    long temperature = 0;
    // Kept for later, because the temperature is written both into the mark and into the ride's
    // array.
    const bool validTemperature = ParseInt(tempText, temperature) && temperature >= -100 && temperature <= 100;
    if (validTemperature)
        VFeatureMark::WriteTemp(mark, temperature);
    else
        fields.Warn(L"Неверная температура [", tempText);
    // Has to come before val, whose rule depends on the joint type.
    fields.Int(L"gaptype", L"Неверный тип стыка [", 0, 2, VFeatureMark::WriteGaptype);
    const std::wstring valText = Attribute(record, L"val");
    long gap = 0;
    // The sign is dropped, so "-12" is a gap of 12. A val that does not parse is accepted as 0 for
    // joint type 2 alone; with type 0 or 1, or with a type that failed its own check, the record
    // is rejected.
    if (ParseInt(valText, gap))
        gap = std::labs(gap);
    else if (mark.Has(L"gaptype") && mark.GetGaptype() == 2)
        gap = 0;
    else
    {
        WriteLog(LogLevelError, L"Неверная величина зазора [" + valText + L"] (" + xmlPath + L")");
        return false;
    }
    VFeatureMark::WriteZazor(mark, gap);
    fields.Int(L"nakltype", L"Неверный тип накладки [", 1, 2, VFeatureMark::WriteNakltype);
    // An absent nakl is normal and must not warn, so an empty text is kept away from Int, which
    // has no default here.
    if (!Attribute(record, L"nakl").empty())
        fields.Int(L"nakl", L"Неверные дефектные накладки [", 1, 3, VFeatureMark::WriteNakl);
    static const long one = 1;
    static const long zero = 0;
    // An empty bolt is stored as 1, the lowest value of its range, and not as 0 like the fields
    // after it.
    fields.Int(L"bolt", L"Неверное отсутствие болтов [", 1, 5, VFeatureMark::WriteBolt, &one);
    // The full range of long switches the limits off: any integer is taken, here and for shpal.
    fields.Int(L"skrepl", L"Неверное кол-во отсутствующих/негодных скреплений [", LONG_MIN, LONG_MAX,
               VFeatureMark::WriteSkrepl, &zero);
    fields.Int(L"shpal", L"Неверное кол-во негодных шпал [", LONG_MIN, LONG_MAX, VFeatureMark::WriteShpal, &zero);
    fields.Int(L"epur", L"Неверное наличие развернутых шпал [", 0, 1, VFeatureMark::WriteEpur, &zero);
    fields.Flag(L"sneg", L"Неверное наличие снега [", VFeatureMark::WriteSneg);
    fields.Flag(L"diffelasticity", L"Неверная разноупругость основания [", VFeatureMark::WriteDiffelasticity);

    // The joint list, the gap list and the temperature array get the same frame, which ties their
    // entries together. FinishGaps puts the lists in order later.
    ride.GetRaRailgapList().Add(mark);
    ride.GetZazorList(left ? PRM_RA_ZAZOR_LEFT : PRM_RA_ZAZOR_RIGHT)
        .Add(VZazor(frame, static_cast<float>(gap), 0));
    // The arrays were created in ReplaceData, one item per frame. A bad temperature is written as
    // 0, the value that frames without a joint hold as well.
    ride.GetParameter(left ? PRM_RA_TEMP_LEFT : PRM_RA_TEMP_RIGHT).GetItem(static_cast<std::uint64_t>(frame)) =
        validTemperature ? static_cast<float>(temperature) : 0.0f;

    // The picture is the pic attribute of the record's first child node. A record without children
    // or with an empty pic simply has none, and no warning is logged.
    const wxXmlNode* first = record.GetChildren();
    const std::wstring pic = first ? Attribute(*first, L"pic") : std::wstring();
    if (!pic.empty())
    {
        VPicture picture;
        if (MakeJointPicture(pic, picture.data))
        {
            picture.index = static_cast<std::int32_t>(frame);
            // 1 is the left rail and 2 the right. ReplaceData removes exactly these two types
            // before an import, so a new type here needs its removal there.
            picture.type = left ? 1 : 2;
            picture.time = VDateTime::Now();
            // This field takes the kilometre of the frame's way coordinate, computed from the ride
            // and not from the record's km.
            picture.dpp = static_cast<std::uint32_t>(
                ride.GetAprinfo().GetWayCoord(ride.GetAbsCoord().GetItem(static_cast<std::uint64_t>(frame))).km);
            picture.comment = L"image/png";
            ride.GetPictureList(PRM_RA_PICTURES).Add(picture);
        }
        else
            WriteLog(LogLevelWarn, L"Неверное изображение стыка (" + xmlPath + L")");
    }
    return true;
}

// Empties what the import replaces; the lists stay loaded so that they are written even when they had no block.
void ReplaceData(VRaKind kind, VDataSet& ride)
{
    // The result of Load does not matter: old shifts or sleepers are dropped, and a ride that had
    // no such block starts with an empty list.
    const auto resetUgon = [&ride](std::int32_t code) {
        ride.Load(code);
        VUgonList& list = ride.GetUgonList(code);
        list.Reset();
        list.loaded = true;
    };
    if (kind == VRaKind::Beacons)
    {
        resetUgon(PRM_BEACONS_LEFT);
        resetUgon(PRM_BEACONS_RIGHT);
        return;
    }
    if (kind == VRaKind::Sleepers)
    {
        resetUgon(PRM_SLEEPERS);
        return;
    }
    for (std::int32_t code : {PRM_RA_ZAZOR_LEFT, PRM_RA_ZAZOR_RIGHT})
    {
        ride.Load(code);
        VZazorList& list = ride.GetZazorList(code);
        list.ClearRecords();
        list.loaded = true;
    }
    ride.Load(PRM_RA_RAILGAP);
    ride.GetRaRailgapList().records.clear();
    ride.GetRaRailgapList().loaded = true;
    // The arrays get an item for each frame of the ride, filled with 0, so StoreGap can write at a
    // bound frame without growing them.
    const std::uint64_t frames = ride.GetFrameCount();
    for (std::int32_t code : {PRM_RA_TEMP_LEFT, PRM_RA_TEMP_RIGHT})
    {
        ride.UnloadParameter(code);
        ride.GetParameter(code).Create(frames, 0, 0.0f);
    }
    // Pictures of other types stay in the list, which is why it is loaded and thinned out here.
    // When there is none to load, it starts empty.
    if (ride.Load(PRM_RA_PICTURES))
    {
        VPictureList& pictures = ride.GetPictureList(PRM_RA_PICTURES);
        pictures.RemoveType(1);
        pictures.RemoveType(2);
    }
    else
        ride.GetPictureList(PRM_RA_PICTURES).Reset();
}

// Runs once after the last record, since records come in the order of the XML and need not follow
// the track.
void FinishGaps(VDataSet& ride)
{
    ride.GetZazorList(PRM_RA_ZAZOR_LEFT).SortByIndex();
    ride.GetZazorList(PRM_RA_ZAZOR_RIGHT).SortByIndex();
    try
    {
        // The stable sort keeps joints that compare equal in the order of the XML. An exception of
        // the comparison is logged and does not stop the import.
        auto& records = ride.GetRaRailgapList().records;
        std::stable_sort(records.begin(), records.end(), RaRailgapLess);
    }
    catch (const std::exception& error)
    {
        WriteLog(LogLevelError, StringToWString(error.what()));
    }
    // Comes last, when both lists are sorted and the temperatures of the stored joints are in the
    // arrays.
    ride.GetZazorList(PRM_RA_ZAZOR_LEFT).InterpolateTemperature(ride.GetParameter(PRM_RA_TEMP_LEFT));
    ride.GetZazorList(PRM_RA_ZAZOR_RIGHT).InterpolateTemperature(ride.GetParameter(PRM_RA_TEMP_RIGHT));
}

// Names the parameters that ReplaceData empties for the kind; the two have to be kept in step. The
// history is not among them, as ImportRide marks it itself.
std::vector<std::int32_t> ChangedCodes(VRaKind kind)
{
    if (kind == VRaKind::Beacons)
        return {PRM_BEACONS_LEFT, PRM_BEACONS_RIGHT};
    if (kind == VRaKind::Sleepers)
        return {PRM_SLEEPERS};
    return {PRM_RA_ZAZOR_LEFT, PRM_RA_ZAZOR_RIGHT, PRM_RA_TEMP_LEFT, PRM_RA_TEMP_RIGHT, PRM_RA_PICTURES, PRM_RA_RAILGAP};
}

// For 100 of 1000 sleepers this gives "Импорт шпал: 10% (100 из 1000)".
std::wstring Percent(const VRaKindTexts& texts, std::uint64_t percent, std::uint64_t i, std::uint64_t n)
{
    return std::wstring(texts.name) + L": " + std::to_wstring(percent) + L"% (" + std::to_wstring(i) + L" из " +
           std::to_wstring(n) + L")";
}

// False means that the record was logged and left out, so the caller counts only what was stored.
bool StoreRecord(VRaKind kind, VDataSet& ride, const wxXmlNode& record, const VBinder& binder, VTaken& taken)
{
    if (kind == VRaKind::Beacons)
        return StoreBeacon(ride, record, binder, taken);
    if (kind == VRaKind::Sleepers)
        return StoreSleeper(ride, record, binder, taken);
    return StoreGap(ride, record, binder, taken);
}

// How the work on one ride ended.
enum class VRideOutcome
{
    // The failure is in errors, and the run goes on with the next file.
    Skipped,
    // The ride was saved and its added records count in the total.
    Done,
    // Run returns false at once and leaves the remaining files untouched.
    EndRun,
};

// The run over the files: the options, the progress window and the total of added records.
class VRaImportRun
{
public:
    // Keeps a reference to the caller's errors, which must outlive the run; failures of several
    // files are gathered there one below the other.
    VRaImportRun(VRaKind kind, std::wstring& errors) : kind(kind), texts(TextsOf(kind)), errors(errors) {}

    // True only when the run got through the files and added at least one record. An interrupted
    // run gives false even if earlier rides have already been saved.
    bool Run(const std::vector<VFileName>& files)
    {
        // The option holds the text of the choice itself and is compared letter by letter, so a
        // reworded choice ends up in the last branch and nothing is imported.
        const std::wstring type = VCalcOptions::Instance().GetVar(L"RA_COORD_TYPE").GetValue();
        if (type == L"Путевая координата")
            mode = VRaBinding::Track;
        else if (type == L"Системная координата")
            mode = VRaBinding::System;
        else if (type == L"Системная координата после 120 м")
            mode = VRaBinding::SystemAfter120;
        else
        {
            WriteLog(LogLevelError, L"Неизвестный тип привязки координат.");
            return false;
        }
        // The window has two lines: 0 for the records of the current file, 1 for the files.
        progress.reset(CreateProgressWindow(2, texts.title, false));
        progress->SetRange(1, static_cast<unsigned>(files.size()));
        progress->SetPosition(1, 0);
        byGuid = VCalcOptions::Instance().GetVar(L"RA_XMLNAME_GUID").GetValue() == L"Да";
        folder = VCalcOptions::Instance().UseFolder(texts.folderKey);
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            // Asked between rides, so a ride that has been begun is first saved or skipped.
            if (ProgramEndsTheRun(*progress, std::wstring(texts.title) + L" прерван", i, files.size()))
                return false;
            progress->SetPosition(1, static_cast<unsigned>(i));
            std::uint64_t added = 0;
            const VRideOutcome outcome = ImportRide(files[i], added);
            if (outcome == VRideOutcome::EndRun)
                return false;
            total += added;
        }
        return total != 0;
    }

private:
    // Loads what the binding needs, imports the XML and saves. The order matters: the history line
    // needs the counts of ReadRaXml, and added is set only after the save, so a skipped ride adds
    // nothing to the total.
    VRideOutcome ImportRide(const VFileName& file, std::uint64_t& added)
    {
        const std::wstring path = file.GetFullName();
        VDataSet ride;
        if (!OpenRideFile(ride, path, VFileOpenMode::ReadWrite))
            return Skip(L"Не удалось открыть файл проезда " + path);
        if (!ride.Load(PRM_ABS_COORD))
            return Skip(L"Не удалось загрузить абсолютную координату из файла " + path);
        if (!ride.Load(PRM_APRINFO))
            return Skip(L"Не удалось загрузить априорную информацию из файла " + path);
        // The GUID is required only when the XML file is named by it; otherwise the base name of
        // the ride is used.
        if (byGuid && ride.Load(PRM_HEADER_ADDON) && ride.GetSessionId().empty())
            return Skip(L"Не удалось загрузить GUID из файла " + path);
        // Track works without the system coordinate. The other modes fall back to it when the ride
        // has none, and since mode belongs to the run, the fallback holds for the files after this
        // one too.
        if (mode != VRaBinding::Track && !ride.Load(PRM_RA_SYSCOORD))
        {
            const std::wstring text = L"Не удалось загрузить системную координату из файла " + path;
            if (texts.sysCoordToErrors)
                Fail(errors, text);
            else
                WriteLog(LogLevelError, text);
            WriteLog(LogLevelWarn, L"Включен режим привязки к путевой координате!");
            mode = VRaBinding::Track;
        }
        // The GUID comes from the ride's content: it names a file only once cleaned.
        const std::wstring xmlName = VFileName::SanitizeName((byGuid ? ride.GetSessionId() : file.GetBaseName()) + L".xml");
        const std::wstring xmlPath = platform::ToWide(platform::ToPath(folder) / platform::ToPath(xmlName));
        progress->SetMessage(1, texts.fileLine + xmlName);
        const VRaXmlRead read = ReadRaXml(kind, mode, xmlPath, ride, *progress);
        // An empty failure means success. A bad start coordinate ends the run for beacons and
        // gaps, while for sleepers it skips the file like other failures.
        if (!read.failure.empty())
        {
            Fail(errors, read.failure);
            return read.badStart && texts.badStartEndsRun ? VRideOutcome::EndRun : VRideOutcome::Skipped;
        }
        const std::uint64_t n = read.records;
        const std::uint64_t k = read.stored;

        std::wstring summary = L"всего " + std::to_wstring(n) + L"; доб " + std::to_wstring(k);
        if (n != k)
            summary += L"; проп " + std::to_wstring(n - k);
        // A history that does not load is logged, but the imported data is saved all the same.
        if (ride.Load(PRM_HISTORY))
        {
            ride.AddHistory(std::wstring(texts.history) + L" (" + summary + L")");
            ride.MarkChanged(PRM_HISTORY);
        }
        else
            WriteLog(LogLevelError, L"Не удалось загрузить историю изменений файла");
        // A save that failed is a failed file: nothing of it is reported as imported.
        if (!ride.Save(L""))
            return Skip(L"Не удалось сохранить файл проезда " + path + L": " + ride.GetLastError());
        progress->Step(1);
        Report(xmlName, n, k, summary);
        added = k;
        return VRideOutcome::Done;
    }

    // Lets a failure be reported and returned in one statement.
    VRideOutcome Skip(const std::wstring& text)
    {
        Fail(errors, text);
        return VRideOutcome::Skipped;
    }

    // A file whose records were all stored gets a log line without a box. Otherwise the box holds
    // up the run until it is closed.
    void Report(const std::wstring& xmlName, std::uint64_t n, std::uint64_t k, const std::wstring& summary) const
    {
        const std::wstring quoted = L"\"" + xmlName + L"\"";
        if (n == k)
        {
            WriteLog(LogLevelInfo, L"Импорт файла " + quoted + L" завершен. (" + summary + L")");
            return;
        }
        wxMessageBox(L"Импорт файла " + quoted + L" завершен с ошибками.\n\n" + texts.totalLine + std::to_wstring(n) +
                         L"\nДобавлено: " + std::to_wstring(k) + L"\nПропущено: " + std::to_wstring(n - k) +
                         L"\n\nПодробности см. в журнале ошибок",
                     texts.boxCaption, wxOK | wxICON_WARNING);
        WriteLog(LogLevelInfo, L"Импорт файла " + quoted + L" завершен с ошибками. (" + summary + L")");
    }

    VRaKind kind;
    const VRaKindTexts& texts;
    std::wstring& errors;
    // Set by Run from the option; ImportRide may change it to Track.
    VRaBinding mode = VRaBinding::Track;
    bool byGuid = true;
    std::wstring folder;
    // Created in Run before the first ride, as ImportRide uses it without a check.
    std::unique_ptr<VProgressInterface> progress;
};
} // namespace

// The checks that can fail the file come before ReplaceData, so on a failure the ride still holds
// its old data. The caller must have loaded the coordinates that the mode needs; marking is done
// here, saving is left to the caller.
VRaXmlRead ReadRaXml(VRaKind kind, VRaBinding mode, const std::wstring& xmlPath, VDataSet& ride,
                     VProgressInterface& progress)
{
    const VRaKindTexts& texts = TextsOf(kind);
    VRaXmlRead read;
    // Returns a copy of read as it stands, so badStart has to be set before the call.
    const auto failed = [&read](const std::wstring& text) {
        read.failure = text;
        return read;
    };
    progress.SetMessage(0, L"Подготовка к импорту...");

    // Owns the nodes that records points to, so it has to live until the loop below is done.
    wxXmlDocument document;
    if (!std::filesystem::is_regular_file(platform::ToPath(xmlPath)))
        return failed(L"Отсутствует XML-файл " + xmlPath);
    std::wstring failure;
    if (!LoadOutsideXmlFile(document, platform::ToPath(xmlPath), failure))
        return failed(L"Ошибка загрузки XML " + xmlPath + (failure.empty() ? L"" : L": " + failure));
    // The case of the root tag does not matter: "proezd" passes too.
    if (!document.GetRoot()->GetName().IsSameAs(L"Proezd", false))
        return failed(L"Неверный корневой тэг XML " + xmlPath);
    const std::vector<const wxXmlNode*> records = Records(*document.GetRoot());
    if (records.empty())
        return failed(texts.emptyRoot + xmlPath);

    VBinder binder{ride, mode, xmlPath};
    // The stretch bound by the way coordinate is measured from the first record, so that record
    // must have a readable km and m even if it is left out later.
    if (mode == VRaBinding::SystemAfter120)
    {
        const std::wstring kmText = Attribute(*records.front(), L"km");
        const std::wstring mText = Attribute(*records.front(), L"m");
        long km = 0;
        double m = 0;
        std::wstring failure;
        if (!ParseInt(kmText, km))
            failure = L"Неверная координата начала файла XML: неверный километр: " + kmText;
        else if (!ParseNumber(mText, m))
            failure = L"Неверная координата начала файла XML: неверный метр: " + mText;
        if (!failure.empty())
        {
            read.badStart = true;
            return failed(failure + L"(" + xmlPath + L")");
        }
        binder.start = ride.GetAprinfo().GetAbsCoord(VWayCoord(static_cast<std::int32_t>(km), static_cast<float>(m)));
    }

    // From here on the old data is gone, and a faulty record is merely skipped. An XML file whose
    // records all fail thus leaves the ride with empty lists.
    ReplaceData(kind, ride);
    // There is at least one record here, and ProgressShift stops above zero, so range is never 0
    // in the division below. 2500 records give shift 2 and range 625; record 1000 is then step
    // 250, or 40%.
    const std::uint64_t n = read.records = records.size();
    const unsigned shift = ProgressShift(n);
    const std::uint64_t range = n >> shift;
    progress.SetRange(0, static_cast<unsigned>(range));
    if (kind != VRaKind::Gaps)
        progress.SetMessage(0, Percent(texts, 0, 0, n));
    progress.SetPosition(0, 0);
    VTaken taken;
    // Sleepers claim frames in the left set alone. For the other kinds half the records per rail
    // is only an estimate, and the sets grow when it falls short.
    taken.left.reserve(kind == VRaKind::Sleepers ? n : n / 2);
    taken.right.reserve(kind == VRaKind::Sleepers ? 0 : n / 2);
    // Counts from 1 so that the last record brings the bar to its full range and 100%.
    for (std::uint64_t i = 1; i <= n; ++i)
    {
        // Gaps update the progress at each record, the other kinds at each hundredth; their
        // closing message below makes up for a remainder.
        if (kind == VRaKind::Gaps || i % 100 == 0)
        {
            progress.SetMessage(0, Percent(texts, ((i >> shift) * 100) / range, i, n));
            progress.SetPosition(0, static_cast<unsigned>(i >> shift));
        }
        if (StoreRecord(kind, ride, *records[i - 1], binder, taken))
            ++read.stored;
    }
    if (kind == VRaKind::Gaps)
        FinishGaps(ride);
    else
        progress.SetMessage(0, Percent(texts, 100, n, n));
    // Done even when no record was stored, because emptying the lists has changed them too.
    for (std::int32_t code : ChangedCodes(kind))
        ride.MarkChanged(code);
    return read;
}

// For beacons a missing system coordinate is only logged, and an invalid start coordinate ends the
// run.
bool ImportRaBeaconShifts(const std::vector<VFileName>& files, std::wstring& errors)
{
    return VRaImportRun(VRaKind::Beacons, errors).Run(files);
}

// For sleepers a missing system coordinate also goes to errors, and an invalid start coordinate
// skips just that file.
bool ImportRaSleepers(const std::vector<VFileName>& files, std::wstring& errors)
{
    return VRaImportRun(VRaKind::Sleepers, errors).Run(files);
}

// For gaps a missing system coordinate goes to errors and an invalid start coordinate ends the
// run.
bool ImportRaGaps(const std::vector<VFileName>& files, std::wstring& errors)
{
    return VRaImportRun(VRaKind::Gaps, errors).Run(files);
}
