/*
 * Describes the line-class import to the entity frame as data and supplies the two coders that
 * turn attribute text into stored codes. The importer record hands LineClassEntity() to
 * ImportEkasuiEntity, and the entity's codedColumns carry LineClass and LineGroup as callbacks.
 * Both coders work from their arguments alone and report through the notes vector they are given,
 * so a 0 they return goes with at least one note appended.
 */
#include "brenk/ekasui/EkasuiLineClassImport.h"

#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/PassportText.h"

namespace
{

// The position stays unset in these notes; callers that pass no log line leave it empty, as the
// invalid-class notes do.
VEkasuiNote Note(VSrvKind kind, int code, std::wstring description, std::wstring logLine = {})
{
    return {kind, code, std::move(description), std::move(logLine), std::nullopt};
}

std::int32_t LineClass(const VEkasuiAttributes& attribute, const std::wstring& key, const std::wstring& rowstamp,
                       std::vector<VEkasuiNote>& notes)
{
    // An absent CLASS and an empty one count the same: both fall through to CLASS_NOM, and the
    // missing-class warning comes when that gives no text either.
    std::wstring text = attribute(L"CLASS").value_or(std::wstring());
    if (text.empty())
        text = attribute(L"CLASS_NOM").value_or(std::wstring());
    if (text.empty())
    {
        notes.push_back(Note(VSrvKind::Warning, srv_code::CodeMissing, L"Пустой класс линии",
                             L"Пустой класс линии у записи с ROWSTAMP " + rowstamp));
        return 0;
    }
    const std::wstring message = L"Ошибочный класс линии: " + text + L" Направление-путь: " + key;
    const auto number = ParseWholeInt32(text);
    if (!number)
        notes.push_back(Note(VSrvKind::Error, srv_code::InvalidValue, message));
    // Text that is no whole number leaves two notes, InvalidValue and then TypeUnknown; a number
    // out of range, such as 7, leaves TypeUnknown alone. Testing number first keeps the
    // dereference off an empty optional.
    if (!number || *number < 1 || *number > 5)
    {
        notes.push_back(Note(VSrvKind::Error, srv_code::TypeUnknown, message));
        return 0;
    }
    return *number;
}

// A Latin or Russian small letter as its capital.
wchar_t Capital(wchar_t letter)
{
    if (letter >= L'a' && letter <= L'z')
        return letter - L'a' + L'A';
    // The capitals U+0410 to U+042F lie 0x20 below their small letters; U+0451 is outside that
    // block and is mapped on its own below.
    if (letter >= L'\u0430' && letter <= L'\u044F')
        return letter - 0x20;
    return letter == L'\u0451' ? L'\u0401' : letter;
}

std::int32_t LineGroup(const VEkasuiAttributes& attribute, const std::wstring&, const std::wstring& rowstamp,
                       std::vector<VEkasuiNote>& notes)
{
    const std::wstring text = attribute(L"GROUP_CODE").value_or(L"NULL");
    if (text.empty())
    {
        notes.push_back(Note(VSrvKind::Warning, srv_code::CodeMissing, L"Пустая группа линии",
                             L"Пустая группа линии у записи с ROWSTAMP " + rowstamp));
        return 0;
    }
    // The groups 1 to 7 by their letters: В, the Latin C, П, Г, О, Т, М.
    static const std::wstring letters = L"\u0412C\u041F\u0413\u041E\u0422\u041C";
    // The index in letters plus one is the group: U+043F becomes U+041F, found at index 2, so
    // group 3. Reordering the string would change the stored codes.
    if (text.size() == 1)
        if (const auto at = letters.find(Capital(text.front())); at != std::wstring::npos)
            return static_cast<std::int32_t>(at) + 1;
    notes.push_back(Note(VSrvKind::Error, srv_code::TypeUnknown, L"Ошибочная группа линии",
                         L"Ошибочная группа линии у записи с ROWSTAMP " + rowstamp));
    return 0;
}
} // namespace

const VEkasuiEntity& LineClassEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e;
        e.file = L"CLASS_LINE.xml";
        e.root = L"CLASS_LINE_result";
        e.row = L"class_line";
        e.entity = L"class_line";
        e.caption = L"Класс линии";
        e.captionedNotLoaded = true;
        e.countNoun = L"классов линий";
        e.periodHead = L"Не удалось определить ID пути ";
        e.periodTail = L"Классы линии этого пути не загружены.";
        e.table = "APR_LINECLASS";
        e.columns = Section();
        e.codedColumns = {{"enu_lineclass_id", LineClass}, {"enu_special_lines_id", LineGroup}};
        e.idAttribute = L"CLASS_LINEID";
        e.rowstampPrefix = L"CLASS_LINE: ";
        e.positionKm = L"BEGIN_KM";
        e.positionM = L"BEGIN_M";
        e.wayColumn = "adm_way_id";
        return e;
    }();
    return entity;
}

// EntityFileMissing receives the function LineClassEntity, not its result.
const VEkasuiImporter LineClassImporter{25,
                                        L"ImportLineClass",
                                        L"class_line",
                                        L"Подготовка к загрузке классов линии...",
                                        {L"Импорт классов линии: "},
                                        false,
                                        [](VEkasuiImportContext& context, VIBTransaction& transaction)
                                        { ImportEkasuiEntity(context, transaction, LineClassEntity()); },
                                        nullptr,
                                        EntityFileMissing(LineClassEntity)};
