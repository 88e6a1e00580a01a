/*
 * Turns the attributes at the reader's current element into a row description and then into typed
 * column values. ReadRow comes first, because ReadValues uses its texts in messages. ReadValues
 * walks the target's columns in order and sends a refused value to the rejection callback or, for
 * one configured column, to the program log alone. The entity's settings decide whether a refusal
 * drops the row or leaves an empty value. The reader pointer must be set before any read.
 */
#include "brenk/ekasui/VEkasuiRowReader.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VEkasuiXmlReader.h"

#include <cmath>
#include <limits>

namespace
{
// A metre written with a decimal part (a comma or a point) rounded to whole metres, halves away from zero.
std::optional<std::int32_t> WholeMetres(const std::wstring& text)
{
    const auto metres = ParseDecimalText(text);
    if (!metres)
        return std::nullopt;
    const double rounded = std::round(*metres);
    // The range is tested on the double, since converting one that does not fit into the integer
    // is undefined. "12,5" gives 13, while 3000000000 gives none.
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}
} // namespace

std::optional<std::wstring> VEkasuiRowReader::Attribute(const std::wstring& name) const
{
    return name.empty() ? std::nullopt : reader->GetAttribute(name);
}

std::wstring VEkasuiRowReader::Text(const std::wstring& name) const
{
    return Attribute(name).value_or(EkasuiMissingText);
}

VEkasuiRow VEkasuiRowReader::ReadRow() const
{
    VEkasuiRow row;
    row.direction = Attribute(L"UP_NOM").value_or(std::wstring());
    row.way = Attribute(entity.wayAttribute).value_or(std::wstring());
    row.key = row.direction + L" - " + row.way;
    row.rowstamp = Text(L"ROWSTAMP");
    // The stamp is kept for storing only if it is a whole number. The text of a missing one stays
    // in rowstamp for messages.
    if (ParseWholeInt64(row.rowstamp))
        row.storedRowstamp = row.rowstamp;
    const auto km = ParseWholeInt32(Text(entity.positionKm));
    const std::wstring metre = Text(entity.positionM);
    const auto m = entity.decimalPositionM ? WholeMetres(metre) : ParseWholeInt32(metre);
    // Half a position is none: kilometre 12 with an unreadable metre leaves it unset.
    if (km && m)
        row.position = std::pair{*km, *m};
    return row;
}

bool VEkasuiRowReader::ReadValues(const VEkasuiRow& row, VEkasuiTarget& target) const
{
    for (std::size_t i = 0; i < target.values.size(); ++i)
    {
        const VPassportColumn& column = target.columns[i];
        const auto text = Attribute(column.attribute);
        // A missing attribute of a column listed in missingRejected is refused without parsing.
        // For other columns the parser decides what a missing text means.
        const auto value =
            !text && entity.missingRejected.contains(column.column) ? std::nullopt : ParsePassportValue(column, text);
        if (value)
        {
            target.values[i] = *value;
            continue;
        }
        // This column's refusal drops the row without calling reject, so it leaves log lines but
        // no rejection.
        if (column.column == entity.logOnlyColumn)
        {
            VLogStream(LogLevelError) << column.label << text.value_or(EkasuiMissingText);
            VLogStream(LogLevelDebug) << L"RS: " << row.rowstamp;
            return false;
        }
        const bool keepsRow = entity.nullableKeepsRow && column.nullability == IB_PARAM_NULLABLE;
        const std::wstring rejected = column.label + text.value_or(EkasuiMissingText);
        const std::wstring message = rejected + L" Направление-путь: " + row.key;
        const int code = entity.rejectionCode ? entity.rejectionCode(column, text) : srv_code::InvalidValue;
        if (entity.wayAfterRejectedValue)
        {
            // The wording comes from the target's settings, while the choice of this branch comes
            // from the reader's entity.
            const VEkasuiEntity& words = target.settings;
            std::wstring line = rejected + L". Путь " + row.way + L", направление " + row.direction;
            // The kilometre is added unless it is itself the refused value, which the line already
            // shows.
            if (!words.rejectedNumber.empty() && column.attribute != words.rejectedNumber)
                line += L", километр №" + Text(words.rejectedNumber);
            line += words.rejectedTail.empty() ? L"." : L". " + words.rejectedTail;
            reject(row, VSrvKind::Error, code, words.tailInAudit ? line : rejected, line);
        }
        else
            reject(row, keepsRow && entity.keptValueWarns ? VSrvKind::Warning : VSrvKind::Error, code, message,
                   message);
        if (!keepsRow)
            return false;
        // The empty value replaces whatever the target held from an earlier row, and the loop goes
        // on, so one row can report several refused columns.
        target.values[i] = VPassportValue();
    }
    return true;
}
