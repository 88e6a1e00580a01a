// The geometry tape of the GRK parts: tape_<km>_<n>.dat and add_tape_<km>_<n>.dat, one big-endian 16-bit record
// per frame and one file per kilometre section, their index tapeinfo.csv, and the tape duplicates of the repair
// evaluation as tapedup_<km>.jpg.

#include "baselib/log/WriteLog.h"
#include "uilib/sdmi/VSDMI_Processor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/common/CaptionedPicture.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_InfoTable.h"

namespace
{

// The gauge field holds the deviation from the standard gauge.
constexpr double NORM_WIDTH = 1520; // mm
// The longer side of a tape duplicate.
constexpr int DUPLICATE_SIDE = 2000; // pixels

const std::wstring TAPE_OBJECT = L"Файл параметров ГРК";
const std::wstring DUPLICATE_OBJECT = L"Файл дубликатов лент ГРК";

// The channels of the additional tape after the wear codes are put in.
constexpr std::size_t ADDITIONAL_FIELDS = 11;

// The parameter's value at the frame less the offset, or the no-value mark for a frame its mask marks corrupt.
void PutParameter(std::string& record, const VParameter& parameter, std::uint64_t frame, double offset = 0)
{
    // The offset comes off before the factor of 100 is applied: a gauge of 1524 mm with the offset
    // 1520 goes into the record as the field of 4, and a gauge of 1516 as that of -4. A corrupt
    // frame still puts in one field, so the fields after it keep their places.
    PutSdmiDataField(record, parameter.IsCorrupt(frame) ? SDMI_NO_VALUE
                                                        : SdmiDataField(parameter.GetItem(frame) - offset, 100));
}

// Stands in for a frame without measurements. The count must equal that of the measured records in
// the same file, since a frame is found in the tape only by its position.
std::string NoValueRecord(std::size_t fields)
{
    std::string record;
    for (std::size_t i = 0; i < fields; ++i)
        PutSdmiDataField(record, SDMI_NO_VALUE);
    return record;
}

std::wstring FileName(const char* format, std::int32_t km, std::int32_t section)
{
    // The classic locale keeps digit grouping out of the name: kilometre 1234 in section 0 gives
    // tape_1234_0.dat whatever locale the program runs under.
    return StringToWString(boost::str(boost::format(format, std::locale::classic()) % km % section));
}

void Write(VSDMI_Processor::TapeinfoDat& file, const std::string& record)
{
    file.write(record.data(), static_cast<std::streamsize>(record.size()));
}

// The picture decoded by the ending of its stored file name (all handlers try when the ending names none).
std::optional<wxImage> DecodeDuplicate(const VPicture& picture)
{
    wxBitmapType type = wxBITMAP_TYPE_ANY;
    const std::wstring& name = picture.comment;
    // The comparison is case-sensitive and looks at the last letters alone, so a name ending in
    // "PNG" or "JPG" matches neither format and goes the way of the unknown type.
    const auto endsWith = [&name](const std::wstring& end)
    { return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0; };
    if (endsWith(L"png"))
        type = wxBITMAP_TYPE_PNG;
    else if (endsWith(L"jpeg") || endsWith(L"jpg"))
        type = wxBITMAP_TYPE_JPEG;
    // Silences the wxWidgets messages until the function returns; a picture that cannot be decoded
    // shows only as the empty result, which the caller logs.
    const wxLogNull quiet;
    if (type == wxBITMAP_TYPE_ANY)
    {
        // Once for the process: a second registration only repeats the handlers. They are released with the two
        // formats' own.
        RegisterPictureHandlers();
        static const bool allHandlers = (wxInitAllImageHandlers(), true);
        static_cast<void>(allHandlers);
    }
    wxMemoryInputStream bytes(picture.data.data(), picture.data.size());
    wxImage image;
    if (!image.LoadFile(bytes, type) || !image.IsOk())
        return std::nullopt;
    return image;
}

// The longer side brought to 2000 pixels, the other in proportion (never below one pixel).
void ScaleDuplicate(wxImage& image)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // Smaller pictures are enlarged as well. A 4000 x 1000 picture becomes 2000 x 500; at 5000 x 2
    // the integer division gives 0 and the lower bound makes it 1. A square one takes the second
    // branch and becomes 2000 x 2000.
    if (height < width)
        image.Rescale(DUPLICATE_SIDE, std::max(1, height * DUPLICATE_SIDE / width), wxIMAGE_QUALITY_HIGH);
    else
        image.Rescale(std::max(1, width * DUPLICATE_SIDE / height), DUPLICATE_SIDE, wxIMAGE_QUALITY_HIGH);
}

} // namespace

// Walks the frames once, starting a new pair of files and a row of the index whenever the
// kilometre grows, and appends one record per frame to the files that are open. A width code of 0
// leaves the choice of the gauge channel to the first frame written off a side track.
void VSDMI_Processor::ProcessTape(std::int32_t widthCode)
{
    WriteLog(LogLevelDebug,
             L"ProcessTape(): prm_width = " + (widthCode == 0 ? std::wstring() : GetParameterCodeName(widthCode)));
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    VSDMI_InfoTable info;
    info.OpenTapeInfo(stagingFolder, SdmiCsvText(dataSet->GetDirectionCodeText()), SdmiCsvText(dataSet->GetWayName()),
                      coords.GetMeanStep());

    const VAprinfo& aprinfo = dataSet->GetAprinfo();
    const VSidewayList& sideways = dataSet->GetSidewayList();
    // The pointers stay null without the additional tape; they are read only while its file is
    // open, and that file is opened only when the tape is wanted.
    std::array<const VParameter*, ADDITIONAL_FIELDS> additional{};
    if (hasAdditionalTape)
    {
        // The order here is the order of the fields in each additional record. The two wear codes
        // come from the processor's state, the others are fixed.
        const std::array<std::int32_t, ADDITIONAL_FIELDS> codes{
            PRM_PPR_POD_LEFT, PRM_PPR_POD_RIGHT,     PRM_PPR_IZN_VERT_LEFT,  PRM_PPR_IZN_VERT_RIGHT, wearCodeLeft,
            wearCodeRight,    PRM_REDUCED_WEAR_LEFT, PRM_REDUCED_WEAR_RIGHT, PRM_PPR_NAK_LEFT,       PRM_PPR_NAK_RIGHT,
            PRM_SPEED};
        for (std::size_t k = 0; k < codes.size(); ++k)
            additional[k] = &dataSet->GetParameter(codes[k]);
    }

    TapeinfoDat tape;
    TapeinfoDat additionalTape;
    std::wstring tapeName;
    std::wstring additionalName;
    // Uses the names by reference, so it must run before they are given their next values. A file
    // joins the staged list only once it is closed; with nothing open, as before the first
    // section, the call does nothing.
    const auto closeSection = [&]
    {
        if (tape.is_open())
        {
            tape.close();
            stagedFiles.push_back(tapeName);
        }
        if (additionalTape.is_open())
        {
            additionalTape.close();
            stagedFiles.push_back(additionalName);
        }
    };

    // Empty until a frame has been accepted, so the first one in range opens a section whatever
    // its kilometre.
    std::optional<std::int32_t> previousKm;
    std::int32_t section = 0;
    const std::uint64_t frames = dataSet->GetFrameCount();
    for (std::uint64_t i = 0; i < frames; ++i)
    {
        const VWayCoord coord = aprinfo.GetWayCoord(coords.GetItem(i));
        // Both ends of the repair range are included: with 5 and 7, kilometres 5, 6 and 7 are
        // written. Skipped frames leave the section counter alone, so numbering starts at 0 with
        // the first accepted frame. The break relies on kilometres growing along the ride.
        if (repair.set && coord.km < repair.startKm)
            continue;
        if (repair.set && coord.km > repair.endKm)
            break;
        // A frame whose kilometre is equal or lower stays in the open file. For kilometres 10, 9,
        // 10 the return to 10 opens a second file, and the counter keeps its name apart:
        // tape_10_0.dat, then tape_10_1.dat.
        if (!previousKm || coord.km > *previousKm)
        {
            closeSection();
            tapeName = FileName("tape_%d_%d.dat", coord.km, section);
            tape.open(WStringToString(stagingFolder + tapeName), std::ios::binary | std::ios::trunc);
            // Without the main tape the export stops here, whereas a failed additional tape is
            // only logged and left out for this section.
            if (!tape.is_open())
                throw VSIMPLE_EXCEPTION(L"Ошибка", L"Не удалось создать файл tape.dat");
            info.WriteTapeInfoRow(tapeName, coord, dataSet->GetGpsFlags(i));
            context.AddFileBlockEntry(coord.km, tapeName, TAPE_OBJECT, L"dat", L"Данные");
            if (hasAdditionalTape)
            {
                additionalName = FileName("add_tape_%d_%d.dat", coord.km, section);
                additionalTape.open(WStringToString(stagingFolder + additionalName),
                                    std::ios::binary | std::ios::trunc);
                if (additionalTape.is_open())
                    context.AddFileBlockEntry(coord.km, additionalName, TAPE_OBJECT, L"dat", L"Данные");
                else
                    WriteLog(LogLevelError, L"Ошибка: Не удалось создать файл add_tape.dat");
            }
            // Counted after both names are built, so the two files of a section carry the same
            // number.
            ++section;
        }
        previousKm = coord.km;

        // Side-track frames are written as no-value records instead of being skipped, which keeps
        // both tapes at one record per frame.
        const bool onSideway = hasSideways && sideways.IsOnSideway(i);
        if (onSideway)
            Write(tape, NoValueRecord(6));
        else
        {
            // Decided once and kept for all later sections, so the gauge channel does not change
            // if the speed changes sign further on. A speed of 0 selects the front channel.
            if (widthCode == 0)
                widthCode = dataSet->GetParameter(PRM_SPEED).GetItem(i) > 0 ? PRM_WIDTH_BACK : PRM_WIDTH_FRONT;
            std::string record;
            PutParameter(record, dataSet->GetParameter(PRM_LEVEL), i);
            PutParameter(record, dataSet->GetParameter(PRM_RICH_LEFT), i);
            PutParameter(record, dataSet->GetParameter(PRM_RICH_RIGHT), i);
            PutParameter(record, dataSet->GetParameter(widthCode), i, NORM_WIDTH);
            PutParameter(record, dataSet->GetParameter(PRM_PIT_LEFT), i);
            PutParameter(record, dataSet->GetParameter(PRM_PIT_RIGHT), i);
            Write(tape, record);
        }
        // Tests the file and not the setting, because opening it may have failed for this section.
        if (additionalTape.is_open())
        {
            if (onSideway)
                Write(additionalTape, NoValueRecord(ADDITIONAL_FIELDS));
            else
            {
                std::string record;
                for (const VParameter* parameter : additional)
                    PutParameter(record, *parameter, i);
                Write(additionalTape, record);
            }
        }
    }
    // The loop closes a section only when the next one begins, so the last is closed and staged
    // here.
    closeSection();
    info.Close();

    // The index is staged and described even when no frame fell into the repair range.
    stagedFiles.push_back(L"tapeinfo.csv");
    context.AddFile(L"tapeinfo.csv", L"файл описания участков данных ГРК", L"tapeinfo");
    context.AddColumn(L"Direction", L"Направление/Станция");
    context.AddColumn(L"Way", L"Номер пути");
    context.AddColumn(L"num", L"Порядковый номер участка ленты");
    context.AddColumn(L"Km", L"Километр начала участка ленты");
    context.AddColumn(L"m", L"Метр начала участка ленты");
    context.AddColumn(L"sm", L"Сантиметр начала участка ленты");
    context.AddColumn(L"deltaT", L"Дискретность участка ленты, см");
    context.AddColumn(L"normw", L"Норма ширины колеи");
    context.AddColumn(L"iscoord", L"Наличие корректировок координаты на участке");
    context.AddColumn(L"nextnum", L"Номер следующего участка");
    context.AddColumn(L"fname", L"Ссылка на файл участка ленты");
    context.AddLatLonAltColumns();
}

// Exports one picture per kilometre. A missing, unreadable or unsaved picture is logged and its
// kilometre passed over, so the others still go out.
void VSDMI_Processor::WriteTapeDuplicates()
{
    RegisterPictureHandlers();

    std::int32_t first = repair.startKm;
    std::int32_t last = repair.endKm;
    // Without a repair range the kilometres of the ride's first and last coordinates bound the
    // loop, which counts upwards and includes both.
    if (!repair.set)
    {
        const VAbsCoordData& coords = dataSet->GetAbsCoord();
        const VAprinfo& aprinfo = dataSet->GetAprinfo();
        first = aprinfo.GetWayCoord(coords.GetItem(0)).km;
        last = aprinfo.GetWayCoord(coords.GetLast()).km;
    }
    const VTagTree& estimation = dataSet->GetRepairEstimation().tree;
    for (std::int32_t km = first; km <= last; ++km)
    {
        const VPicture& picture = estimation.GetPicture(L"grkfpo.tapedup." + std::to_wstring(km));
        if (picture.data.empty())
        {
            WriteLog(LogLevelError, L"Отсутствует графический дубликат ленты для " + std::to_wstring(km) + L" км");
            continue;
        }
        std::optional<wxImage> image = DecodeDuplicate(picture);
        const std::wstring name = L"tapedup_" + std::to_wstring(km) + L".jpg";
        if (!image)
        {
            WriteLog(LogLevelError, L"СДМИ: не удалось прочитать изображение " + name);
            continue;
        }
        ScaleDuplicate(*image);
        const wxLogNull quiet;
        if (!image->SaveFile(wxString(stagingFolder + name), wxBITMAP_TYPE_JPEG))
        {
            WriteLog(LogLevelError, L"СДМИ: не удалось сохранить изображение " + name);
            continue;
        }
        // Reached only after a successful save, so the staged list and the description name no
        // picture that failed.
        stagedFiles.push_back(name);
        context.AddFileBlockEntry(km, name, DUPLICATE_OBJECT, L"jpg", L"Изображение");
    }
}
