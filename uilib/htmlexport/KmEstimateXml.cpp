// The kilometre estimate as an XML document of fixed element and attribute names: per track distance a check
// record and its scored kilometres with their oversteps, then the score of every kilometre, then one summary
// per division.

#include <array>
#include <initializer_list>
#include <string>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/VOverstepTypeNames.h"
#include "uilib/htmlexport/KmScoreExport.h"
#include "uilib/htmlexport/KmScoreSheet.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// The value that the document's readers take for a speed not given.
constexpr std::int32_t NO_SPEED = 998;

// The train categories of the overstep speeds: passenger, freight, empty freight, Сапсан, Ласточка.
constexpr std::array<VSpeedCategory, 5> OVERSTEP_CATEGORIES{0, 1, 2, 4, 6};
// Runs parallel to OVERSTEP_CATEGORIES: the suffix at an index names the category at the same
// index, so entries are added or moved in both arrays together. WriteKmScore uses only the first
// three.
constexpr std::array<const wchar_t*, 5> CATEGORY_SUFFIXES{L"pass", L"gruz", L"prg", L"sapsan", L"lastochka"};

// A text as an attribute value in double quotes: the markup characters as references, line ends and tabs as
// character references so that a reader keeps them, and the control characters that XML 1.0 cannot carry left out.
std::wstring XmlAttributeText(const std::wstring& text)
{
    // HtmlEscape runs first, on the raw text. Run after the switch, it would turn the "&" of
    // "&#9;" into "&amp;" and the reader would get the reference as plain text instead of a tab.
    std::wstring escaped;
    escaped.reserve(text.size());
    for (const wchar_t ch : HtmlEscape(text))
    {
        switch (ch)
        {
        case L'\t':
            escaped += L"&#9;";
            break;
        case L'\n':
            escaped += L"&#10;";
            break;
        case L'\r':
            escaped += L"&#13;";
            break;
        default:
            // Besides the control characters this drops U+FFFE, U+FFFF and surrogate code units. A
            // dropped character leaves no gap: control character 1 between "a" and "b" gives "ab".
            if (ch >= 0x20 && ch != 0xFFFE && ch != 0xFFFF && !(ch >= 0xD800 && ch <= 0xDFFF))
                escaped += ch;
        }
    }
    return escaped;
}

// One element start of the document: its indent and name, then the attributes in order.
class VXmlTag
{
public:
    // Writes at once: level 2 with the name "km" gives four spaces and "<km". The start tag then
    // stays open until End is called, as no destructor closes it, so nothing else may go to the
    // writer in between.
    VXmlTag(VTextFileWriter& out, int level, const wchar_t* name) : out(out)
    {
        for (int i = 0; i < level; ++i)
            out << L"  ";
        out << L"<" << name;
    }

    VXmlTag& Text(const wchar_t* name, const std::wstring& value)
    {
        // Only the value is escaped; the name goes out as it is and has to be a valid XML name.
        // Returning the tag itself lets calls be chained, and attributes appear in the order of
        // the calls.
        out << L" " << name << L"=\"" << XmlAttributeText(value) << L"\"";
        return *this;
    }

    // Numbers in the stream's default notation: up to six significant digits, no trailing zeros.
    template <class T> VXmlTag& Number(const wchar_t* name, T value)
    {
        // Nothing is escaped here, so this is for numbers only; texts go through Text.
        out << L" " << name << L"=\"" << value << L"\"";
        return *this;
    }

    // The ending decides the nesting: "/>" closes an empty element, while ">" leaves it open for
    // children, and the caller then writes the end tag with WriteLine.
    void End(const wchar_t* ending)
    {
        out << ending;
        out.WriteLineEnds(1);
    }

private:
    // Held by reference, so the writer has to outlive the tag.
    VTextFileWriter& out;
};

// The text is not escaped: it is meant for fixed markup such as "</uch>", not for data.
void WriteLine(VTextFileWriter& out, int level, const wchar_t* text)
{
    for (int i = 0; i < level; ++i)
        out << L"  ";
    out << text;
    out.WriteLineEnds(1);
}

std::int32_t SpeedOrNone(VSpeed speed)
{
    // The attribute is written even without a speed, then with 998, so each element keeps the same
    // set of attributes.
    return speed.IsSet() ? speed.GetValue() : NO_SPEED;
}

// The restriction when it lies below the speed of the category; a speed not given is never lower.
std::int32_t RestrictionOrNone(const VSpeeds& restriction, const VSpeeds& speeds, VSpeedCategory category)
{
    const VSpeed limit = restriction.GetSpeed(category);
    // The comparison is strict. At a category speed of 60 a restriction of 40 gives 40, but one of
    // 60 restricts nothing and gives 998.
    return SpeedLess(limit, speeds.GetSpeed(category)) ? limit.GetValue() : NO_SPEED;
}

// The amount of the non-excluded oversteps of the types, of the degree (0: any).
std::int64_t AmountOfTypes(const VKmResultRow& row, std::initializer_list<int> types, std::size_t degree)
{
    return row.GetAmountIf(
        [&](const VBasicOverstepPtr& o)
        {
            // Excluded oversteps drop out before the types are looked at. The loop below ends at
            // the first type that fits, so an overstep matching two listed types is counted once.
            if (o->IsExcluded() || (degree != 0 && o->GetDegree() != degree))
                return false;
            for (int type : types)
                if (o->IsType(type))
                    return true;
            return false;
        });
}

int PenaltyOfTypes(const VKmResultRow& row, std::initializer_list<int> types)
{
    int sum = 0;
    for (int type : types)
        sum += row.GetPenaltyByType(type, 0);
    return sum;
}

// The code the estimate's readers know the overstep type by; empty for a type they do not score.
std::wstring OverstepExportCode(int type)
{
    return GetOverstepTypeShortName(static_cast<VOverstepTypeCode>(type));
}

// What the writers share during one export. The references point to objects of the caller, which
// must outlive it. Although it is passed as const, sections can still be changed through it:
// WriteDistances and WriteDivisions call Select on it, and the sums and rows read afterwards are
// those of the latest selection.
struct VEstimateContext
{
    VDataSet& data;
    const VAprinfo& aprinfo;
    VKmScoreSections& sections;
    std::int32_t instruction;
    std::wstring evaluationTime;
};

// All kilometre, overstep and score figures come from the current selection of sections, so the
// distance has to be selected before this is called.
void WriteCheck(VTextFileWriter& out, const VEstimateContext& c, const VAprinfoDistRecord& distance)
{
    const VDateTime date = c.data.GetRideDate();
    // Ride types 0 and 1 go into vid_prov unchanged; any other value becomes 2.
    const std::int32_t kind = c.data.GetRideType();
    VDetectOptions& options = VDetectOptions::Instance();
    // The element is closed at once, so the kilometres that follow in "uch" are its siblings, not
    // its children. For kol_otstup_2_3 the amounts of degrees 3 and 2 are added: 4 and 10 give 14.
    // A selection without an average score gets s_ball 0.
    VXmlTag(out, 1, L"proverka")
        .Number(L"dor_cod", distance.roadCode)
        .Text(L"date_prov", date.FormatIsoT())
        .Number(L"god", date.year)
        .Number(L"mes", date.month)
        .Number(L"vid_prov", kind == 0 ? 0 : kind == 1 ? 1 : 2)
        .Text(L"npch", distance.pchCode)
        .Text(L"doroga", distance.roadName)
        .Text(L"num_vagon", options.GetVar(L"VPS").GetValue())
        .Text(L"fio_chief", options.GetVar(L"CHIEF").GetValue())
        .Text(L"dolg_chief", L"54")
        .Text(L"fio_oper", L"")
        .Text(L"date_ozen", c.evaluationTime)
        .Number(L"km_otl", c.sections.GetCheckedKmByRating(5))
        .Number(L"km_hor", c.sections.GetCheckedKmByRating(4))
        .Number(L"km_ud", c.sections.GetCheckedKmByRating(3))
        .Number(L"km_neud", c.sections.GetCheckedKmByRating(2))
        .Text(L"km_pred", L"0")
        .Number(L"km_ogr", c.sections.GetRestrictedCheckedKm(true, c.instruction == INSTRUCTION_436))
        .Number(L"kol_otstup_2_3", c.sections.GetAmountOfKinds(TotalOverstepKinds(), 3) +
                                       c.sections.GetAmountOfKinds(TotalOverstepKinds(), 2))
        .Number(L"s_ball", c.sections.GetAverageScore(c.instruction).value_or(0))
        .End(L"/>");
}

void WriteOverstep(VTextFileWriter& out, const VEstimateContext& c, const VBasicOverstep& overstep,
                   const std::wstring& code)
{
    // The tag is a named variable because the loops below add attributes to it after the chain;
    // the start tag ends only with the End call at the bottom.
    VXmlTag tag(out, 3, L"otstup");
    // The picket is looked up in the passport by the overstep's coordinate, while the metre comes
    // from its way position. Excluded oversteps are written too, marked by exclude="1", whereas
    // AmountOfTypes leaves them out of its counts.
    tag.Number(L"pk", c.aprinfo.GetPicket(overstep.GetCoord()).pk)
        .Number(L"meter", overstep.GetWayCoord().m)
        .Text(L"cod_otstup", code)
        .Number(L"stepen", static_cast<std::uint64_t>(overstep.GetDegree()))
        .Number(L"kol_vo", overstep.GetAmount())
        .Number(L"ball", overstep.GetPenalty())
        .Number(L"ampl", overstep.GetValue())
        .Number(L"length", overstep.GetLength())
        .Number(L"len_report", overstep.GetLength())
        .Number(L"norma", overstep.GetNorma())
        .Number(L"exclude", overstep.IsExcluded() ? 1 : 0)
        .Text(L"korrekt", L"0")
        .Text(L"korr_code", L"0")
        .Number(L"pr_strel", overstep.HasComment(L"стр.", false) ? 1 : 0)
        .Text(L"pr_predupr", L"0")
        .Number(L"pr_most", overstep.HasComment(L"м", false) ? 1 : 0)
        .Text(L"pr_krest", L"0")
        .Text(L"pr_resume", L"0");
    // First the restrictions of all five categories, then their set speeds. With a passenger speed
    // of 80 and a restriction of 60, speed_ogr_pass is 60 and speed_ust_pass 80; without a
    // restriction they are 998 and 80. The joined name is a temporary that lives until the whole
    // call is done, so passing its c_str() is valid.
    for (std::size_t i = 0; i < OVERSTEP_CATEGORIES.size(); ++i)
        tag.Number((std::wstring(L"speed_ogr_") + CATEGORY_SUFFIXES[i]).c_str(),
                   RestrictionOrNone(overstep.GetRestrictionSpeeds(), overstep.GetSpeeds(), OVERSTEP_CATEGORIES[i]));
    for (std::size_t i = 0; i < OVERSTEP_CATEGORIES.size(); ++i)
        tag.Number((std::wstring(L"speed_ust_") + CATEGORY_SUFFIXES[i]).c_str(),
                   SpeedOrNone(overstep.GetSpeeds().GetSpeed(OVERSTEP_CATEGORIES[i])));
    tag.Text(L"usloviya_rash", L"0").End(L" />");
}

void WriteSectionKm(VTextFileWriter& out, const VEstimateContext& c, const VKmResultRow& row)
{
    const VKESPKmData& km = row.kmData;
    // The start tag ends with ">", so the oversteps become children and the end tag after the loop
    // is required. end_m is the start metre plus the record's length: 200 and 800 give 1000.
    VXmlTag(out, 2, L"uch_km")
        .Text(L"pchu", row.pchu)
        .Text(L"pd", row.pd)
        .Text(L"pdb", row.pdb)
        .Text(L"napr", c.aprinfo.dirName)
        .Text(L"nput", c.aprinfo.wayName)
        .Number(L"put_type", c.data.GetDirectionType() == 0 ? 0 : 1)
        .Number(L"num_km", row.km)
        .Number(L"begin_m", km.startMetre)
        .Number(L"end_m", km.startMetre + km.kmRecord.len)
        .Number(L"dlina_prov", row.GetCheckedFraction())
        .Text(L"date_km", c.evaluationTime)
        .End(L" >");
    for (const VBasicOverstepPtr& overstep : km.oversteps)
    {
        // An overstep of type 0, one without an export code and one whose code is "нк" are passed
        // over here. A kilometre whose oversteps are all passed over still gets its uch_km
        // element, with no children.
        const std::wstring code = OverstepExportCode(overstep->GetTypeCode());
        if (overstep->GetTypeCode() != 0 && !code.empty() && code != L"нк")
            WriteOverstep(out, c, *overstep, code);
    }
    WriteLine(out, 2, L"</uch_km>");
}

void WriteDistances(VTextFileWriter& out, const VEstimateContext& c)
{
    for (const VAprinfoDistRecord& distance : c.aprinfo.GetAllPch())
    {
        // Narrows the sections to this distance; WriteCheck and the loop over the rows rely on it.
        // A distance with no kilometres in the ride gets neither a "proverka" nor a "uch" element.
        c.sections.Select(std::to_wstring(distance.roadCode), distance.pchName, L"", L"", L"");
        if (c.sections.GetCount() == 0)
            continue;
        WriteCheck(out, c, distance);
        WriteLine(out, 1, L"<uch>");
        for (std::size_t i = 0; i < c.sections.GetCount(); ++i)
            WriteSectionKm(out, c, c.sections.GetRow(i));
        WriteLine(out, 1, L"</uch>");
    }
}

void WriteKmScore(VTextFileWriter& out, const VEstimateContext& c, const VKmResultRow& row)
{
    const VKESPKmData& km = row.kmData;
    const double share = row.GetCheckedFraction();
    // A checked share of 0.5 gives 2000. A kilometre with nothing checked gets 0 instead of a
    // division by zero. The same figure goes into both k_pd and k_pdb.
    const double perShare = share > 0 ? 1000 / share : 0;
    const VSpeeds restriction = km.GetRestrictionSpeeds();
    // Any one of the three kinds of restriction is enough for the speed text to be written as
    // prichina_neud; without them the attribute is there but empty.
    const bool restricted = km.HasMainRestriction() || km.HasCurveRestriction() || km.HasExtraRestriction();
    VXmlTag tag(out, 2, L"km");
    tag.Text(L"meh", row.pchu)
        .Text(L"okol", row.pd)
        .Text(L"rab", row.pdb)
        .Text(L"napr", c.aprinfo.dirName)
        .Text(L"nput", c.aprinfo.wayName)
        .Number(L"categ_put", c.aprinfo.GetWayCategory(row.range.begin, row.range.end))
        .Text(L"odn_put", L"0")
        .Number(L"num_km", row.km)
        .Number(L"begin_m", km.startMetre)
        .Number(L"end_m", km.startMetre + km.GetAbsLength())
        .Number(L"length_km", row.GetSectionLength())
        .Number(L"length_prov", share)
        .Number(L"ball", km.GetKmScore())
        .Number(L"ozen", km.GetKmRating())
        .Number(L"k_pd", perShare)
        .Number(L"k_pdb", perShare);
    // Only the first three categories, pass, gruz and prg, are written for a kilometre, so their
    // place at the front of OVERSTEP_CATEGORIES matters.
    for (std::size_t i = 0; i < 3; ++i)
        tag.Number((std::wstring(L"speed_ogr_") + CATEGORY_SUFFIXES[i]).c_str(),
                   RestrictionOrNone(restriction, km.speeds, OVERSTEP_CATEGORIES[i]));
    tag.Text(L"prichina_neud", restricted ? row.GetSpeedText() : std::wstring());
    for (std::size_t degree : {2, 3, 4})
        tag.Number((L"kol_" + std::to_wstring(degree) + L"_stepen").c_str(), row.GetAmountByDegree(degree));
    // Penalties are summed over all the types of a list. These lists are kept apart from the ones
    // used for counting below, so a change of a type's group has to be made in both: type 9, for
    // one, adds to sum_ball_ur but is in no counting list.
    tag.Number(L"sum_ball_pl", PenaltyOfTypes(row, {5}))
        .Number(L"sum_ball_pr", PenaltyOfTypes(row, {6}))
        .Number(L"sum_ball_ush", PenaltyOfTypes(row, {1}))
        .Number(L"sum_ball_suzh", PenaltyOfTypes(row, {2}))
        .Number(L"sum_ball_r", PenaltyOfTypes(row, {92, 14, 13}))
        .Number(L"sum_ball_ur", PenaltyOfTypes(row, {76, 9}))
        .Number(L"sum_ball_per", PenaltyOfTypes(row, {11}));
    const std::initializer_list<std::pair<const wchar_t*, std::initializer_list<int>>> groups{
        {L"rih", {92, 14, 13}}, {L"ush", {1}},     {L"suzh", {2}},  {L"per", {11}},
        {L"plu", {76}},         {L"pros_p", {6}}, {L"pros_l", {5}},
    };
    for (const auto& [name, types] : groups)
        for (std::size_t degree : {2, 3, 4})
            tag.Number((L"kol_" + std::wstring(name) + L"_" + std::to_wstring(degree) + L"st").c_str(),
                       AmountOfTypes(row, types, degree));
    // Degree 0 switches off the degree test in AmountOfTypes, so each of these three counts covers
    // every degree of its types.
    tag.Number(L"kol_usk", AmountOfTypes(row, {57, 56}, 0))
        .Number(L"kol_ukl", AmountOfTypes(row, {59, 3}, 0))
        .Number(L"kol_soch", AmountOfTypes(row, {74, 38, 37, 18, 17, 12, 8, 7}, 0))
        .End(L" />");
}

// 5 above 4.5, 4 above 3.8, 3 above 3, else 2.
int DivisionRating(double score)
{
    // The bounds themselves fall to the lower rating: 4.5 rates 4, 3.8 rates 3 and 3 rates 2.
    if (score > 4.5)
        return 5;
    if (score > 3.8)
        return 4;
    if (score > 3)
        return 3;
    return 2;
}

// Expects the division to be selected already, as its totals, amounts and average are taken from
// the current selection.
void WriteDivision(VTextFileWriter& out, const VEstimateContext& c, const VAprinfoDivisionRecord& division)
{
    const VKmScoreSections& s = c.sections;
    const double k5 = s.GetCheckedKmByRating(5);
    const double k4 = s.GetCheckedKmByRating(4);
    const double k3 = s.GetCheckedKmByRating(3);
    const double k2 = s.GetCheckedKmByRating(2);
    const double total = s.GetCheckedKmTotal();
    const std::int64_t degree2 = s.GetAmountOfKinds(TotalOverstepKinds(), 2);
    const std::int64_t degree3 = s.GetAmountOfKinds(TotalOverstepKinds(), 3);
    const std::int64_t degree4 = s.GetAmountOfKinds(TotalOverstepKinds(), 4);
    // A division whose sections were not measured at all has no averages and no rating (0, as a km not rated).
    const bool measured = total > 0;
    // For the rating each kilometre weighs 5, 4 or 3 by its own rating, and a kilometre rated 2
    // takes 5 away. With 6, 2, 1 and 1 kilometres of 10 in all this is (30 + 8 + 3 - 5) / 10 =
    // 3.6, which rates 3. Degrees 2 and 3 with amounts 12 and 3 give 15 / 10 = 1.5 as
    // avg_2_3_stepen.
    VXmlTag(out, 2, L"podr")
        .Text(L"meh", division.pchuCode)
        .Text(L"okol", division.pdCode)
        .Text(L"rab", division.pdbCode)
        .Number(L"kol_2_stepen", degree2)
        .Number(L"kol_3_stepen", degree3)
        .Number(L"kol_otl_km", k5)
        .Number(L"kol_hor_km", k4)
        .Number(L"kol_ud_km", k3)
        .Number(L"kol_neud_km", k2)
        .Number(L"avg_ball", s.GetAverageScore(c.instruction).value_or(0))
        .Number(L"avg_2_3_stepen", measured ? static_cast<double>(degree2 + degree3) / total : 0.0)
        .Number(L"avg_4_stepen", measured ? static_cast<double>(degree4) / total : 0.0)
        .Number(L"ozen", measured ? DivisionRating((5 * k5 + 4 * k4 + 3 * k3 - 5 * k2) / total) : 0)
        .End(L" />");
}

void WriteDivisions(VTextFileWriter& out, const VEstimateContext& c)
{
    WriteLine(out, 1, L"<ball_podr>");
    for (const VAprinfoDivisionRecord& division : c.aprinfo.GetAllDivisions())
    {
        // The rows of a division carry the texts of the distance they lie in.
        const double middle = (division.base + division.end) / 2;
        // Road and distance are looked up at the middle of the division, 12 for one from 10 to 14,
        // and together with the three division codes they pick its rows.
        c.sections.Select(c.aprinfo.GetRoadCode(middle), c.aprinfo.GetDistanceName(middle), division.pchuCode,
                          division.pdCode, division.pdbCode);
        if (c.sections.GetCount() != 0)
            WriteDivision(out, c, division);
    }
    WriteLine(out, 1, L"</ball_podr>");
}

// When the oversteps were evaluated: the time of their block; the header's time for a ride without oversteps.
VDateTime EvaluationTime(VDataSet& data)
{
    const VDateTime time = data.GetBlockTime(PRM_OVRS3);
    // The result becomes date_ozen and date_km, so a ride without that block still gets a time
    // there.
    return time.IsNull() ? data.GetFileCreationTime() : time;
}
} // namespace

// PrepareKmScoreSheet fills the sheet, and the three parts are then written in turn from the same
// section list, whose selection each part sets for itself. All text goes to the page's writer, and
// Save comes last, after the closing tag.
std::wstring ExportKmEstimateXml(const VFileName& ride, const VFileName& report,
                                 const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport page(L"Экспорт километровой оценки в таблицу XML", 0, L"Подготовка данных");
    VKmScoreSheet sheet;
    if (!PrepareKmScoreSheet(page, ride, database, sheet))
        return page.GetResult();
    // Returns before anything is written or saved, so a ride without kilometres leaves no new
    // document.
    if (sheet.sections->GetCount() == 0)
        return L"Список километров пуст";

    page.SetMessage(L"Экспорт данных");
    VDataSet& data = page.GetData();
    // The values must stand in the order of the struct's members. The evaluation time is formatted
    // once here, so every element carries the same text.
    const VEstimateContext context{data, data.GetAprinfo(), *sheet.sections, sheet.instruction,
                                   EvaluationTime(data).FormatIsoT()};
    VTextFileWriter& out = page.GetPage();
    // An XML declaration is valid only at the very start of a document, so nothing may be written
    // to the page before it.
    out << L"<?xml version=\"1.0\"?>";
    out.WriteLineEnds(1);
    out << L"<export xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           L"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";
    out.WriteLineEnds(1);
    WriteDistances(out, context);
    // WriteDistances leaves the list narrowed to the last distance it selected. Without this
    // reset, ball_km would hold that distance's kilometres instead of all of them.
    sheet.sections->ResetOrder();
    WriteLine(out, 1, L"<ball_km>");
    for (std::size_t i = 0; i < sheet.sections->GetCount(); ++i)
        WriteKmScore(out, context, sheet.sections->GetRow(i));
    WriteLine(out, 1, L"</ball_km>");
    WriteDivisions(out, context);
    out << L"</export>";
    out.WriteLineEnds(1);
    // A file that is not written is told with why.
    if (!page.Save(report))
        return page.GetResult();
    return std::wstring();
}
