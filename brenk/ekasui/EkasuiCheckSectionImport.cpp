/*
 * Describes the check sections as data: the table, the messages, and for each column its XML
 * attribute, number kind and error label. CheckSectionEntity builds this description from the
 * helpers, and the importer record passes that function to the shared entity import.
 */
#include "brenk/ekasui/EkasuiCheckSectionImport.h"

#include "brenk/ekasui/EkasuiEntityImporters.h"

namespace
{
// A decimal number stored with the decimals (or, without them, as a double).
VPassportColumn Fraction(std::string column, std::wstring attribute, std::wstring label, short decimals = 0)
{
    // Takes over all that Number sets and changes only the kind and the decimals: 2 decimals give
    // a Scaled column, 0 a Real one.
    VPassportColumn fraction = Number(std::move(column), std::move(attribute), std::move(label));
    fraction.kind = decimals > 0 ? VPassportValueKind::Scaled : VPassportValueKind::Real;
    fraction.decimals = decimals;
    return fraction;
}

VPassportColumn Optional(VPassportColumn column)
{
    column.nullability = IB_PARAM_NULLABLE;
    return column;
}

// The further statistics of one kind ("MO" the means, "SKO" the deviations) in the order of the file, the rail-cant
// norm with its own decimals.
void AddStatistics(std::vector<VPassportColumn>& columns, const std::wstring& kind, const std::wstring& head,
                   short canDecimals)
{
    // Copying character by character is right only for ASCII, so the kind must be in Latin
    // letters; the Cyrillic form for messages comes separately in the head.
    const std::string narrow(kind.begin(), kind.end());
    const auto whole = [&](const std::string& name, const std::wstring& what)
    {
        // Column and attribute get the same name: "GAB" with the kind "MO" gives GAB_MO for both.
        const std::wstring attribute = std::wstring(name.begin(), name.end()) + L"_" + kind;
        columns.push_back(Optional(Number(name + "_" + narrow, attribute, L"Ошибочное " + head + L" " + what + L": ")));
    };
    const auto fraction = [&](const std::string& name, const std::wstring& what, short decimals)
    {
        const std::wstring attribute = std::wstring(name.begin(), name.end()) + L"_" + kind;
        columns.push_back(
            Optional(Fraction(name + "_" + narrow, attribute, L"Ошибочное " + head + L" " + what + L": ", decimals)));
    };
    whole("GAB", L"габарита приближения левой стороны");
    whole("R_GAB", L"габарита приближения правой стороны");
    whole("DKOL", L"диаметра колеса");
    whole("BOX", L"заполнения шпальных ящиков");
    whole("IZN_NG", L"износа нерабочей грани левой нити");
    whole("R_IZN_NG", L"износа нерабочей грани правой нити");
    fraction("PODUKL", L"нормы подуклонки левой нити", canDecimals);
    fraction("R_PODUKL", L"нормы подуклонки правой нити", canDecimals);
    whole("PLECHO", L"плеча балластной призмы левой нити");
    whole("R_PLECHO", L"плеча балластной призмы правой нити");
    fraction("SHGR", L"ширины головки рельса левой нити", 1);
    fraction("R_SHGR", L"ширины головки рельса правой нити", 1);
}
} // namespace

const VEkasuiEntity& CheckSectionEntity()
{
    // Built once, on the first call, so a call from another file's static initialisation also
    // finds it complete.
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"CTRLUCH", "APR_CHECK_SECTIONS");
        Texts(e, L"Контрольные участки", L"контрольных участков",
              L"Не удалось определить период контрольных участков пути ",
              L"Контрольные участки этого пути не загружены.");
        // These four are not wrapped in Optional, unlike the further statistics below.
        e.columns.push_back(Fraction("avg_width", L"SH_MO", L"Ошибочное МО ШК: ", 2));
        e.columns.push_back(Fraction("avg_level", L"UR_MO", L"Ошибочное МО уровня: "));
        e.columns.push_back(Fraction("sko_width", L"SH_SKO", L"Ошибочное СКО ШК: ", 2));
        e.columns.push_back(Fraction("sko_level", L"UR_SKO", L"Ошибочное СКО уровня: "));
        // The cant norm is scaled to 3 decimals among the means (PODUKL_MO) and to 2 among the
        // deviations (PODUKL_SKO).
        AddStatistics(e.columns, L"MO", L"МО", 3);
        AddStatistics(e.columns, L"SKO", L"СКО", 2);
        e.nullableKeepsRow = true;
        return e;
    }();
    return entity;
}

const VEkasuiImporter CheckSectionImporter =
    EntityImporter(8, L"ImportCheckSections", CheckSectionEntity, L"контрольных участков");
