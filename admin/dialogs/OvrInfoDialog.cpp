/*
 * Runs the modal form in which a user enters a new overstep or corrects an existing one. The
 * touched flags, one per field id, are the state that ties it together: change events set them,
 * checking parses by them and applying writes by them. On OK the form is first checked as a whole
 * into a VTyped, and only when that succeeds are the values written to the record, so a refused
 * entry leaves the record as it was. A changed coordinate is applied first, because the position,
 * speeds and bounds of the overstep are derived from it.
 */
#include "admin/dialogs/OvrInfoDialog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cwchar>
#include <limits>
#include <optional>
#include <sstream>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

#include "admin/dialogs/OverstepCorrectionChoices.h"
#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/overstep/OverstepText.h"
#include "grlib/drawing/VScreenBox.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"

// The fields once checked; a field that was not changed keeps no value.
struct VOverstepCorrectionControl::OvrInfoDialog::VTyped
{
    std::optional<VWayCoord> way;
    std::optional<double> value;
    std::optional<double> norm;
    std::optional<double> length;
    std::optional<std::int32_t> penalty;
};

namespace
{
// Field positions in their panels.
enum
{
    // The numbering restarts at 0 in each of the panels place, measure and speeds, and must follow
    // the order in which CreateControls adds the fields to them.
    KM = 0,
    M = 1,
    TYPE = 2,
    DEGREE = 3,
    VALUE = 0,
    NORM = 1,
    LENGTH = 2,
    PENALTY = 3,
    ORDER = 0,
    RESTRICTION = 1,
    COMMENT = 2,
};

// The whole text is the number: nothing before it (not even a blank) and nothing after it.
template <typename T, typename Parse> std::optional<T> Whole(const std::wstring& text, Parse parse)
{
    // The C parsers skip leading blanks by themselves, so " 5" has to be refused before they run.
    if (text.empty() || std::iswspace(static_cast<wint_t>(text.front())))
        return std::nullopt;
    wchar_t* end = nullptr;
    // The parsers set errno on a range error but do not clear it on success, so an old ERANGE
    // would otherwise refuse a good number.
    errno = 0;
    const auto number = parse(text.c_str(), &end);
    // For "12a" the parser stops at the "a", short of the end of the text, and the result is no
    // value. The same test refuses "5 " and a lone "-".
    if (end != text.c_str() + text.size() || errno == ERANGE)
        return std::nullopt;
    return static_cast<T>(number);
}

std::optional<double> WholeDouble(const std::wstring& text)
{
    return Whole<double>(text, [](const wchar_t* s, wchar_t** end) { return std::wcstod(s, end); });
}

std::optional<long> WholeLong(const std::wstring& text)
{
    return Whole<long>(text, [](const wchar_t* s, wchar_t** end) { return std::wcstol(s, end, 10); });
}

std::wstring StreamText(double value)
{
    // A stream prints six significant digits by default, so the text may be rounder than the
    // stored number. An untouched field is therefore not parsed back into the record.
    std::wostringstream out;
    out << value;
    return out.str();
}

void Error(wxWindow* parent, const std::wstring& text)
{
    VMessageBox(text, wxString::FromUTF8("Ошибка"), wxOK | wxICON_ERROR, parent);
}

struct VCategoryPrefix
{
    const wchar_t* prefix;
    VSpeedCategory category;
};

// Tested in this order: "алгр(нк)" before "алгр".
constexpr VCategoryPrefix CATEGORY_PREFIXES[] = {{L"сапс", 4}, {L"стр", 5},  {L"лст", 6},  {L"алгр(нк)", 8},
                                                 {L"алгр", 7}, {L"н.э.", 9}, {L"тлг", 10}, {L"эксп.", 13}};
} // namespace

VOverstepCorrectionControl::OvrInfoDialog::OvrInfoDialog(wxWindow* parent, const VOverstepRideContext& ride,
                                                         std::int32_t kind)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Корректировка отступлений :: ") + CorrectionKindName(kind)),
      ride(ride), record(new VOverstepAnalysis()), kind(kind)
{
    // A new record has no earlier values to keep: with every flag set, Check parses all the fields
    // and Apply writes them all.
    touched.fill(true);
    CreateControls();
}

VOverstepCorrectionControl::OvrInfoDialog::OvrInfoDialog(wxWindow* parent, const VOverstepRideContext& ride,
                                                         const VOverstepAnalysisPtr& record, std::int32_t kind)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Корректировка отступлений :: ") + CorrectionKindName(kind)),
      ride(ride), record(record), kind(kind)
{
    // The controls must exist before FillControls writes to them, and it also clears the flags for
    // this existing record.
    CreateControls();
    FillControls();
}

void VOverstepCorrectionControl::OvrInfoDialog::CreateControls()
{
    place = new VScreenBox(this, L"", 4);
    place->AddTextValue(L"км", 60, ID_KM, false);
    place->AddTextValue(L"м", 60, ID_M, false);
    place->AddComboValue(L"тип", 100, ID_TYPE, false);
    place->AddComboValue(L"степень", 60, ID_DEGREE, false);
    place->ApplySizer();
    std::vector<std::wstring> types;
    for (std::uint32_t code : CorrectableOverstepTypes())
        types.push_back(OverstepTypeEntryText(code));
    // The entries keep the order of CorrectableOverstepTypes, so the selected position is the
    // index of the code in that table. Nothing is selected at first, and Check insists on a
    // choice.
    place->SetChoices(TYPE, types, -1);
    // With "-" at position 0, the selected position is itself the degree.
    place->SetChoices(DEGREE, {L"-", L"1", L"2", L"3", L"4"}, -1);

    measure = new VScreenBox(this, L"", 4);
    measure->AddTextValue(L"величина", 60, ID_VALUE, false);
    measure->AddTextValue(L"норма", 60, ID_NORM, false);
    measure->AddTextValue(L"длина", 60, ID_LENGTH, false);
    measure->AddTextValue(L"баллы", 60, ID_PENALTY, false);
    measure->ApplySizer();

    speeds = new VScreenBox(this, L"", 2);
    // The order box has no field id of its own, so editing it marks nothing as touched. Apply does
    // not read it; its text is available through GetOrderSpeedsText.
    speeds->AddTextValue(L"приказ", 200, wxID_ANY, false);
    speeds->AddTextValue(L"ограничение", 200, ID_RESTRICTION, false);
    speeds->AddTextValue(L"примечание", 200, ID_COMMENT, false);
    speeds->ApplySizer();

    reason = new wxRadioBox(this, ID_REASON, wxString::FromUTF8("Причина корректировки"), wxDefaultPosition,
                            wxDefaultSize, MakeCorrectionReasonChoices(), 1, wxRA_SPECIFY_COLS);
    point = new wxRadioBox(this, ID_POINT, wxString::FromUTF8("Причина корректировки по 1378/p"), wxDefaultPosition,
                           wxDefaultSize, MakeCorrectionPointChoices(), 1, wxRA_SPECIFY_COLS);
    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    boxes->Add(reason, wxSizerFlags().Border());
    boxes->Add(point, wxSizerFlags().Border());
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_UPDATE_ORDER_SPEED, wxString::FromUTF8("Обновить ск.прк")),
                 wxSizerFlags().Border());
    buttons->Add(NewLabelledButton(this, wxID_OK, "OK"), wxSizerFlags().Border());
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), wxSizerFlags().Border());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* panel :
         {static_cast<wxWindow*>(place), static_cast<wxWindow*>(measure), static_cast<wxWindow*>(speeds)})
        sizer->Add(panel, wxSizerFlags().Border());
    sizer->Add(boxes);
    sizer->Add(buttons);
    SetSizerAndFit(sizer);
    CentreOnParent();

    // These bindings cover ranges of ids, and OnFieldChanged turns an id into an index by
    // subtracting ID_KM. A new field id therefore has to fit both the ranges and the size of
    // touched.
    Bind(wxEVT_TEXT, &OvrInfoDialog::OnFieldChanged, this, ID_KM, ID_COMMENT);
    Bind(wxEVT_COMBOBOX, &OvrInfoDialog::OnFieldChanged, this, ID_TYPE, ID_DEGREE);
    Bind(wxEVT_RADIOBOX, &OvrInfoDialog::OnFieldChanged, this, ID_REASON, ID_POINT);
    Bind(wxEVT_BUTTON, &OvrInfoDialog::OnUpdateOrderSpeed, this, ID_UPDATE_ORDER_SPEED);
}

void VOverstepCorrectionControl::OvrInfoDialog::FillControls()
{
    const VOverstepAnalysis& r = *record;
    const std::vector<std::uint32_t>& codes = CorrectableOverstepTypes();
    int type = -1;
    // The record's type is found by its displayed text, and the first equal entry wins. If none is
    // equal, type stays -1, the list shows no selection, and OK is refused until a type is chosen.
    for (std::size_t i = 0; i < codes.size() && type < 0; ++i)
        if (OverstepTypeEntryText(codes[i]) == r.GetKindText())
            type = static_cast<int>(i);
    place->SetValue(KM, std::to_wstring(r.GetWayCoord().km));
    std::wostringstream metre;
    metre << r.GetWayCoord().m;
    place->SetValue(M, metre.str());
    place->GetValueBox(TYPE)->GetComboBox()->SetSelection(type);
    // A degree above 4 has no entry, so nothing is selected and Check asks for a degree.
    place->GetValueBox(DEGREE)->GetComboBox()->SetSelection(r.GetDegree() <= 4 ? static_cast<int>(r.GetDegree()) : -1);
    measure->SetValue(VALUE, r.GetValueText());
    measure->SetValue(NORM, StreamText(r.GetNorma()));
    measure->SetValue(LENGTH, r.GetLengthText());
    // Check refuses an empty penalty even when the field is untouched, so a record without penalty
    // text is shown with "0".
    const std::wstring penalty = r.GetPenaltyText();
    measure->SetValue(PENALTY, penalty.empty() ? L"0" : penalty);
    speeds->SetValue(ORDER, r.GetSpeeds().ToText());
    speeds->SetValue(RESTRICTION, r.GetRestrictionSpeeds().ToText());
    speeds->SetValue(COMMENT, r.GetCommentText());
    // Codes start at 1 and positions at 0, so code 3 selects position 2. Code 0 has no entry and
    // leaves the box as it was created.
    if (r.GetCorrectionReason() != 0)
        reason->SetSelection(r.GetCorrectionReason() - 1);
    if (r.GetCorrectionPoint() != 0)
        point->SetSelection(r.GetCorrectionPoint() - 1);
    // This has to come last: setting the value of a text control fires wxEVT_TEXT, which marks the
    // field as touched although the user changed nothing.
    touched.fill(false);
}

void VOverstepCorrectionControl::OvrInfoDialog::OnFieldChanged(wxCommandEvent& event)
{
    touched[static_cast<std::size_t>(event.GetId() - ID_KM)] = true;
}

std::wstring VOverstepCorrectionControl::OvrInfoDialog::GetOrderSpeedsText() const
{
    return speeds->GetValueText(ORDER);
}

int VOverstepCorrectionControl::OvrInfoDialog::GetReason() const
{
    return reason->GetSelection();
}

int VOverstepCorrectionControl::OvrInfoDialog::GetPoint() const
{
    return point->GetSelection();
}

// Returns the empty text and sets way on success, otherwise returns the message for the user and
// leaves way alone. "12" and "350.5" give kilometre 12, metre 350.5.
std::wstring VOverstepCorrectionControl::OvrInfoDialog::ReadCoordinate(VWayCoord& way) const
{
    const std::wstring km = place->GetValueText(KM);
    const std::wstring m = place->GetValueText(M);
    if (km.empty() || m.empty())
        return L"Не указана координата отступления";
    // wcstol would accept a sign, so it is refused here, which also keeps the kilometre from being
    // negative.
    const std::optional<long> kilometre = km.front() == L'-' || km.front() == L'+' ? std::nullopt : WholeLong(km);
    const std::optional<double> metre = WholeDouble(m);
    // The kilometre may be at most 65535. The metre is tested after narrowing to float because
    // that is the form stored, and because wcstod also accepts texts such as "inf" and "nan".
    if (!kilometre || *kilometre > std::numeric_limits<std::uint16_t>::max() || !metre ||
        !std::isfinite(static_cast<float>(*metre)))
        return L"Некорректное значение координаты отступления";
    way = VWayCoord(static_cast<std::int32_t>(*kilometre), static_cast<float>(*metre));
    return L"";
}

// Returns the first message that applies, or the empty text when the form can be applied. It
// writes only to typed, which may be partly filled when a message is returned, so typed is to be
// used only after success.
std::wstring VOverstepCorrectionControl::OvrInfoDialog::Check(VTyped& typed) const
{
    VWayCoord way;
    const std::wstring coordinate = ReadCoordinate(way);
    // A missing coordinate is refused in any case, a malformed one only if the user touched it.
    // The two cases are told apart by comparing the message itself, so this literal must stay
    // identical to the one in ReadCoordinate.
    if (coordinate == L"Не указана координата отступления" ||
        (!coordinate.empty() && (IsTouched(ID_KM) || IsTouched(ID_M))))
        return coordinate;
    if (IsTouched(ID_KM) || IsTouched(ID_M))
        typed.way = way;
    if (place->GetSelection(TYPE) < 0)
        return L"Не указан тип отступления";
    if (place->GetSelection(DEGREE) < 0)
        return L"Не указана степень отступления";

    // One row per numeric field, so that the three of them share the same checks; target points
    // into the caller's typed.
    struct VNumberField
    {
        VScreenBox* panel;
        std::size_t position;
        int id;
        const wchar_t* missing;
        const wchar_t* wrong;
        std::optional<double>* target;
    };
    const VNumberField numbers[] = {
        {measure, VALUE, ID_VALUE, L"Не указана величина отступления", L"Некорректное значение величины отступления",
         &typed.value},
        {measure, NORM, ID_NORM, L"Не указана норма отступления", L"Некорректное значение нормы отступления",
         &typed.norm},
        {measure, LENGTH, ID_LENGTH, L"Не указана длина отступления", L"Некорректное значение длины отступления",
         &typed.length},
    };
    for (const VNumberField& field : numbers)
    {
        const std::wstring text = field.panel->GetValueText(field.position);
        // The test for emptiness comes before the one for touched, so a field may not be blank
        // even if it was blank from the start.
        if (text.empty())
            return field.missing;
        // The target keeps no value here, and Apply then leaves the record's own number, with its
        // full precision, in place.
        if (!IsTouched(field.id))
            continue;
        *field.target = WholeDouble(text);
        if (!*field.target)
            return field.wrong;
    }
    const std::wstring penalty = measure->GetValueText(PENALTY);
    if (penalty.empty())
        return L"Не указана балловая оценка отступления";
    if (IsTouched(ID_PENALTY))
    {
        const std::optional<long> points = WholeLong(penalty);
        // Where long has 64 bits, a number can parse well and still not fit the 32-bit penalty.
        // "12.5" already fails in WholeLong.
        if (!points || *points < std::numeric_limits<std::int32_t>::min() ||
            *points > std::numeric_limits<std::int32_t>::max())
            return L"Некорректное значение балловой оценки отступления";
        typed.penalty = static_cast<std::int32_t>(*points);
    }
    return L"";
}

// Shows the window again after each refused entry, with the typed text still in its fields. The
// result is wxID_OK only when the record has been written.
int VOverstepCorrectionControl::OvrInfoDialog::ShowModal()
{
    for (;;)
    {
        const int result = wxDialog::ShowModal();
        if (result != wxID_OK)
            return result;
        // OK without a changed field is reported as a cancel, so the caller does not treat the
        // record as corrected. A new record starts with every flag set and does not end here.
        if (std::none_of(touched.begin(), touched.end(), [](bool t) { return t; }))
        {
            VMessageBox("No changes, canceled", wxMessageBoxCaptionStr, wxOK, this);
            return wxID_CANCEL;
        }
        // Created anew on each attempt, so that values from a refused one cannot reach Apply.
        VTyped typed;
        const std::wstring error = Check(typed);
        if (!error.empty())
        {
            Error(this, error);
            continue;
        }
        Apply(typed);
        return wxID_OK;
    }
}

// Moves the record to another place on the way and renews what depends on the place: the position
// from the nearest ride data, the permitted speeds and the passport values. The order box then
// shows the new speeds.
void VOverstepCorrectionControl::OvrInfoDialog::ApplyCoordinate(const VWayCoord& way)
{
    VOverstepAnalysis& r = *record;
    const double coordinate = ride.aprinfo.GetAbsCoord(way);
    r.SetCoordinate(way, coordinate);
    VLogStream(LogLevelDebug) << L"Установлена координата " << KmPosText(way) << L" (" << coordinate << L")";

    std::uint64_t index = 0;
    // Without a nearest index the position is zeroed, so the position of the old place does not
    // stay beside the new coordinate.
    if (ride.NearestIndex(coordinate, index))
        r.SetPoint(ride.DppAt(index), ride.LatitudeAt(index), ride.LongitudeAt(index), ride.AltitudeAt(index));
    else
        r.SetPoint(0, 0, 0, 0);
    VLogStream(LogLevelDebug) << L"Установлена позиция " << r.GetDpp() << L" / " << r.GetLatitude() << L" / "
                              << r.GetLongitude() << L" / " << r.GetAltitude();
    r.SetPermittedSpeeds(ride.aprinfo.GetSpeeds(coordinate));
    // The curvature rule turns a curvature into a radius as it turns a radius into a curvature.
    r.SetBpd(ride.aprinfo.GetPassportLevelLine(coordinate),
             CurvatureFromRadius(ride.aprinfo.GetPassportPlanLine(coordinate)));
    speeds->SetValue(ORDER, r.GetSpeeds().ToText());
}

// Writes the checked values to the record. It relies on Check having succeeded: the type and
// degree selections are used without another test for -1.
void VOverstepCorrectionControl::OvrInfoDialog::Apply(const VTyped& typed)
{
    VOverstepAnalysis& r = *record;
    // Goes first because ApplyBounds, further down, centres the range on the record's coordinate.
    if (typed.way)
        ApplyCoordinate(*typed.way);
    const std::vector<std::uint32_t>& codes = CorrectableOverstepTypes();
    if (IsTouched(ID_TYPE))
    {
        const int type = place->GetSelection(TYPE);
        r.SetType(codes.at(static_cast<std::size_t>(type)));
        VLogStream(LogLevelDebug) << L"Установлен тип отступления "
                                  << OverstepTypeEntryText(codes[static_cast<std::size_t>(type)]);
    }
    if (IsTouched(ID_DEGREE))
    {
        // "-" is no number: degree 0.
        r.SetDegree(static_cast<std::size_t>(place->GetSelection(DEGREE)));
        VLogStream(LogLevelDebug) << L"Установлена степень отступления " << r.GetDegree();
    }
    if (typed.value)
    {
        r.SetValue(*typed.value);
        VLogStream(LogLevelDebug) << L"Установлена величина отступления " << *typed.value;
    }
    if (typed.norm)
    {
        r.SetNorma(*typed.norm);
        VLogStream(LogLevelDebug) << L"Установлена норма отступления " << *typed.norm;
    }
    if (typed.length)
    {
        r.SetLength(*typed.length);
        VLogStream(LogLevelDebug) << L"Установлена длина отступления " << *typed.length;
        // The bounds are recomputed only when coordinate and length were both entered; a new
        // length alone leaves them as they are.
        if (typed.way)
            ApplyBounds(*typed.length);
    }
    if (typed.penalty)
    {
        r.SetPenalty(*typed.penalty);
        VLogStream(LogLevelDebug) << L"Установлена балловая оценка отступления " << *typed.penalty;
    }
    if (IsTouched(ID_RESTRICTION))
    {
        r.SetRestrictionSpeeds(ParseRestriction(speeds->GetValueText(RESTRICTION)));
        VLogStream(LogLevelDebug) << L"Установлено ограничение скорости " << r.GetRestrictionSpeeds().ToText();
    }
    // Computed after type, degree and length are in place, since it depends on all three, and done
    // on every call, whichever field was touched.
    r.SetAmount(OverstepAmount(static_cast<std::uint32_t>(r.GetKind()), r.GetDegree(), r.GetLength()));
    if (IsTouched(ID_COMMENT))
    {
        const std::wstring comment = speeds->GetValueText(COMMENT);
        r.SetComment(comment);
        VLogStream(LogLevelDebug) << L"Установлен комментарий: " << comment;
    }
    if (IsTouched(ID_REASON) || IsTouched(ID_POINT))
        r.SetCorrection(kind, CorrectionCodeOfSelection(GetReason()), CorrectionCodeOfSelection(GetPoint()));
    // For this kind the hash is recomputed after the setters above, so that it sees their results.
    // The reason and clause are then stored even if neither box was touched.
    if (kind == 2)
    {
        r.RecomputeHash();
        r.SetCorrection(2, CorrectionCodeOfSelection(GetReason()), CorrectionCodeOfSelection(GetPoint()));
        r.SetNumberInRow(0);
        r.SetEdited();
        r.SetChanged();
    }
}

// Lays the range evenly around the rounded coordinate: 12345.6 with length 5 has the centre 12346
// and runs from 12343.5 to 12348.5.
void VOverstepCorrectionControl::OvrInfoDialog::ApplyBounds(double length)
{
    VOverstepAnalysis& r = *record;
    const double centre = std::round(r.GetExactCoord());
    const double from = centre - length / 2;
    const double to = centre + length / 2;
    r.SetRange(from, to);
    VLogStream(LogLevelDebug) << L"Установлены границы отступления " << from << L" - " << to;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    // Both ends are looked up before either point is set, so start and end are changed together or
    // not at all. The range itself is already stored.
    if (!ride.NearestIndex(from, first) || !ride.NearestIndex(to, last))
        return;
    r.SetStartPoint(ride.DppAt(first), ride.LatitudeAt(first), ride.LongitudeAt(first), ride.AltitudeAt(first));
    r.SetEndPoint(ride.DppAt(last), ride.LatitudeAt(last), ride.LongitudeAt(last), ride.AltitudeAt(last));
    VLogStream(LogLevelDebug) << L"Установлена позиция начала " << r.GetStartDpp() << L" / " << r.GetStartLatitude()
                              << L" / " << r.GetStartLongitude() << L" / " << r.GetStartAltitude();
    VLogStream(LogLevelDebug) << L"Установлена позиция конца " << r.GetEndDpp() << L" / " << r.GetEndLatitude()
                              << L" / " << r.GetEndLongitude() << L" / " << r.GetEndAltitude();
}

void VOverstepCorrectionControl::OvrInfoDialog::OnUpdateOrderSpeed(wxCommandEvent&)
{
    // Shows the order speeds of the typed coordinate; the record gets them, with the rest, only on OK.
    VWayCoord way;
    // Reads the boxes whether touched or not, so the button also works for an unchanged
    // coordinate.
    const std::wstring error = ReadCoordinate(way);
    if (!error.empty())
    {
        Error(this, error);
        return;
    }
    speeds->SetValue(ORDER, ride.aprinfo.GetSpeeds(ride.aprinfo.GetAbsCoord(way)).ToText());
    Update();
}

// Splits the text at "/". A piece with a known prefix sets that category; pieces without one are
// taken in turn as passenger, freight and empty freight. "80/60/40" gives 80, 60 and 40 in that
// order, while "80" alone gives 80 to passenger and freight. An empty text yields a result with no
// speed set.
VSpeeds VOverstepCorrectionControl::OvrInfoDialog::ParseRestriction(const std::wstring& text)
{
    VSpeeds result;
    if (text.empty())
        return result;
    VSpeedCategory plain = PassengerCategory;
    std::wistringstream pieces(text);
    std::wstring piece;
    while (std::getline(pieces, piece, L'/'))
    {
        // Skipped before the category is chosen, so such a piece does not use up a turn: in
        // "80/гр120/60" the 60 is still the freight speed.
        if (piece.starts_with(L"гр120") || piece.starts_with(L"гр140"))
            continue;
        std::optional<VSpeedCategory> category;
        std::size_t skip = 0;
        // The first match ends the search. If "алгр" were tried first on "алгр(нк)90", the
        // remaining "(нк)90" would not parse as a number.
        for (const VCategoryPrefix& prefix : CATEGORY_PREFIXES)
            if (piece.starts_with(prefix.prefix))
            {
                category = prefix.category;
                skip = std::wcslen(prefix.prefix);
                break;
            }
        if (!category)
        {
            category = plain;
            // After the third piece without a prefix the turn stays at empty freight, so a further
            // one overwrites that speed.
            plain = plain == PassengerCategory ? FreightCategory : EmptyFreightCategory;
        }
        const std::optional<long> number = WholeLong(piece.substr(skip));
        // A piece that is no whole number, such as "-", or is negative or too large is stored as
        // -1 rather than dropped.
        const std::int32_t speed = number && *number >= 0 && *number <= std::numeric_limits<std::int32_t>::max()
                                       ? static_cast<std::int32_t>(*number)
                                       : -1;
        result.SetSpeed(*category, VSpeed(speed));
        // Freight takes over the passenger speed until a freight piece of its own follows and
        // overwrites it.
        if (result.HasSpeed(PassengerCategory) && !result.HasSpeed(FreightCategory))
            result.SetSpeed(FreightCategory, VSpeed(speed));
    }
    return result;
}

// Derives the amount from the length for a few types and counts every other overstep as 1. For
// type 1, degree 2 and length 10 it is 10 * 0.25 = 2.5, rounded to 3.
std::int32_t VOverstepCorrectionControl::OvrInfoDialog::OverstepAmount(std::uint32_t type, std::size_t degree,
                                                                       double length)
{
    // lround rounds halves away from zero, whatever the current rounding mode.
    const auto rounded = [](double x) { return static_cast<std::int32_t>(std::lround(x)); };
    // The mask drops the modifier bits above the low 16, so 9 | M is handled as 9.
    switch (type & 0xFFFF)
    {
    case 1:
    case 2:
        return degree == 4 ? 1 : rounded(length * 0.25);
    case 10006:
    case 79:
    case 80:
        return rounded(length * 0.25);
    case 9:
        if (degree == 4)
            return 1;
        // A length of 30 gives 30 / 20 = 1.5, rounded to 2, under IsInstruction436, and 3
        // otherwise.
        return IsInstruction436() ? rounded(length / 20) : rounded(length / 10);
    default:
        return 1;
    }
}
