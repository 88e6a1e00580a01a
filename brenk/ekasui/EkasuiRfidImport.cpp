/*
 * Describes the tag rows for the importer: a position of kilometre and metre, and three stored
 * columns, two numbers and a text. The description is built on the first call and shared by later
 * ones.
 */
#include "brenk/ekasui/EkasuiRfidImport.h"

#include "brenk/ekasui/EkasuiEntityImporters.h"

const VEkasuiEntity& RfidEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"RFID", "APR_RFID");
        Texts(e, L"RFID", L"RFID-меток", L"Не удалось определить период RFID-меток ",
              L"RFID-метки этого пути не загружены.");
        e.positionKm = L"KM";
        e.positionM = L"M";
        e.decimalPositionM = true;
        VPassportColumn metre = Number("m", L"M", L"Ошибочный метр: ");
        metre.kind = VPassportValueKind::Scaled;
        metre.decimals = 2;
        // The tag's identifier is any text; a tag without one is named by the four letters.
        VPassportColumn name = Number("name", L"ID", L"Ошибочный идентификатор метки: ");
        name.kind = VPassportValueKind::Text;
        // The length is copied into the lambda because the local column ends with this block. Only
        // a missing text is replaced; a longer one gives no value instead of being cut.
        name.parse = [length = name.length](const std::optional<std::wstring>& text) -> std::optional<VPassportValue>
        {
            const std::wstring value = text.value_or(L"NULL");
            if (value.size() > static_cast<std::size_t>(length))
                return std::nullopt;
            return VPassportValue(value);
        };
        // The assignment replaces the whole column list, so a further column belongs inside these
        // braces.
        e.columns = {Number("km", L"KM", L"Ошибочный километр: "), metre, name};
        return e;
    }();
    return entity;
}

const VEkasuiImporter RfidImporter = EntityImporter(19, L"ImportRFID", RfidEntity, L"RFID-меток");
