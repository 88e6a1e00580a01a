/*
 * Fills the set of export options from one table and adds one rule, the limit on file size. The
 * table begins with settings common to the exports, goes on with a separate block of web-service
 * and FTP settings for each kind of upload, and ends with yes/no switches. Because the blocks do
 * not share keys, one upload can be pointed at another host without touching the rest. The
 * defaults are set first, a given file is read over them, and the set is handed over for saving
 * when it is destroyed.
 */
#include "calclib/options/VExportOptions.h"

#include "calclib/options/VOptionTable.h"

namespace
{
// The hosts of the railway intranet that receive the uploads until the user names others.
const wchar_t* const IntranetFtpServer = L"10.0.0.1";
// Preset in the overstep and realtime blocks, so a change here moves both defaults; the other
// web-service rows start empty.
const wchar_t* const IntranetWebService = L"http://10.0.0.2:7080/services/GRK";

// The titles are constants because each is repeated from row to row, and a slip in one copy would
// give that option a different section.
const wchar_t* const GeneralSection = L"Общие настройки";
// The keys of this block carry no prefix, as in FTP_SERVER, while the later upload blocks put
// their own in front, as in RAILS_FTP_ADDRESS. All of them live in one set, so a new key must
// differ from those of every block.
const wchar_t* const OverstepsCurvesGapsSection = L"Экспорт отступлений, кривых и зазоров";
const wchar_t* const RailsSection = L"Экспорт рубок и стыков";
const wchar_t* const OverstepsSection = L"Экспорт отступлений";
const wchar_t* const Pu32Section = L"Экспорт балловой оценки";
const wchar_t* const CurveWearSection = L"Экспорт бокового износа в кривых";
// Besides the server settings, this block has a local directory, marked as a folder like
// SAVE_FOLDER.
const wchar_t* const RealtimeSection = L"Экспорт отступлений в РВ для АСУ ВОП";
const wchar_t* const SdmiSection = L"Экспорт в СДМИ";

// The options in the order of the option file.
const VOptionRow ExportOptionRows[] = {
    {GeneralSection, L"SAVE_MODE", L"Сохранять в ...", L"В пользовательскую папку",
     L"В пользовательскую папку;В произвольную папку;Спрашивать при сохранении"},
    {GeneralSection, L"SAVE_FOLDER", L"Произвольная папка", L"", nullptr, VOptionKind::Folder},
    {GeneralSection, L"UPLOAD_PREVIEW", L"Предварительный просмотр", L"Да", YesNoAutoChoices},
    {GeneralSection, L"MAX_EXPORT_FILE_SIZE", L"Максимальный размер файла (Мб)", L"30"},

    {OverstepsCurvesGapsSection, L"HTTP_SERVER", L"Адрес веб-службы", L""},
    {OverstepsCurvesGapsSection, L"FTP_SERVER", L"Сервер FTP", L""},
    {OverstepsCurvesGapsSection, L"FTP_USER", L"Пользователь FTP", L""},
    {OverstepsCurvesGapsSection, L"FTP_PASSWORD", L"Пароль FTP", L"", nullptr, VOptionKind::Text,
     VOptionStorage::Sealed},
    {OverstepsCurvesGapsSection, L"FTP_DIRECTORY", L"Каталог FTP", L""},

    {RailsSection, L"RAILS_HTTP_ADDRESS", L"Адрес веб-службы", L""},
    {RailsSection, L"RAILS_FTP_ADDRESS", L"Сервер FTP", IntranetFtpServer},
    {RailsSection, L"RAILS_FTP_USER", L"Пользователь FTP", L"TRUVAL4861"},
    {RailsSection, L"RAILS_FTP_PASSWORD", L"Пароль FTP", L"", nullptr, VOptionKind::Text,
     VOptionStorage::Sealed},
    {RailsSection, L"RAILS_FTP_DIRECTORY", L"Каталог FTP", L"GAPS"},

    {OverstepsSection, L"OVERSTEPS_HTTP_ADDRESS", L"Адрес веб-службы", IntranetWebService},
    {OverstepsSection, L"OVERSTEPS_FTP_ADDRESS", L"Сервер FTP", IntranetFtpServer},
    {OverstepsSection, L"OVERSTEPS_FTP_USER", L"Пользователь FTP", L"GRK"},
    {OverstepsSection, L"OVERSTEPS_FTP_PASSWORD", L"Пароль FTP", L"", nullptr, VOptionKind::Text,
     VOptionStorage::Sealed},
    {OverstepsSection, L"OVERSTEPS_FTP_DIRECTORY", L"Каталог FTP", L""},

    {Pu32Section, L"PU32_HTTP_ADDRESS", L"Адрес веб-службы", L""},
    {Pu32Section, L"PU32_FTP_ADDRESS", L"Сервер FTP", IntranetFtpServer},
    {Pu32Section, L"PU32_FTP_USER", L"Пользователь FTP", L"GRK"},
    {Pu32Section, L"PU32_FTP_PASSWORD", L"Пароль FTP", L"", nullptr, VOptionKind::Text, VOptionStorage::Sealed},
    {Pu32Section, L"PU32_FTP_DIRECTORY", L"Каталог FTP", L""},

    {CurveWearSection, L"CURVE_WEAR_HTTP_ADDRESS", L"Адрес веб-службы", L""},
    {CurveWearSection, L"CURVE_WEAR_FTP_ADDRESS", L"Сервер FTP", IntranetFtpServer},
    {CurveWearSection, L"CURVE_WEAR_FTP_USER", L"Пользователь FTP", L"SELDOMIR"},
    {CurveWearSection, L"CURVE_WEAR_FTP_PASSWORD", L"Пароль FTP", L"", nullptr, VOptionKind::Text,
     VOptionStorage::Sealed},
    {CurveWearSection, L"CURVE_WEAR_FTP_DIRECTORY", L"Каталог FTP", L"INTEGRATION/Bok_iznos"},

    {RealtimeSection, L"REALTIME_HTTP_ADDRESS", L"Адрес веб-службы", IntranetWebService},
    {RealtimeSection, L"REALTIME_FTP_ADDRESS", L"Сервер FTP", IntranetFtpServer},
    {RealtimeSection, L"REALTIME_FTP_USER", L"Пользователь FTP", L"GRK"},
    {RealtimeSection, L"REALTIME_FTP_PASSWORD", L"Пароль FTP", L"", nullptr, VOptionKind::Text,
     VOptionStorage::Sealed},
    {RealtimeSection, L"REALTIME_FTP_DIRECTORY", L"Каталог FTP", L""},
    {RealtimeSection, L"REALTIME_LOCAL_DIRECTORY", L"Локальный каталог", L"", nullptr, VOptionKind::Folder},

    {SdmiSection, L"SDMI_DEVIATIONS_IGNORE_UNSUPPORTED_BY_SDMI", L"Игнорировать отступления, не поддерживаемые СДМИ",
     L"Да", YesNoChoices},
    {SdmiSection, L"SDMI_DEVIATIONS_FORCE_BALL_FOR_ZAZOR_25_30", L"Принудительно записывать балл для зазоров 25-30 мм",
     L"Да", YesNoChoices},
    {SdmiSection, L"SDMI_KAPS_RA_RAILGAP",
     L"Экспортировать дополнительные данные по зазорам от Радиоавионики (при наличии)", L"Да", YesNoChoices},
};
} // namespace

VExportOptions::VExportOptions()
{
    SetDefaults();
}

VExportOptions::VExportOptions(const std::wstring& file)
{
    // Gives a value to the options the file does not name, so it has to run before the file is
    // read.
    SetDefaults();
    LoadFile(file);
}

VExportOptions::~VExportOptions()
{
    SaveOnDestruction();
}

void VExportOptions::SetDefaults()
{
    FillOptionSet(*this, ExportOptionRows);
}

// Decides whether a file of the given size is within MAX_EXPORT_FILE_SIZE. The limit itself still
// passes: at the default of 30, a file of 30,000,000 bytes is allowed and one of 30,000,001 is
// not. A limit of 0 admits only an empty file.
bool VExportOptions::AllowsFileSize(std::uintmax_t bytes) const
{
    const std::int32_t megabytes = GetVar(L"MAX_EXPORT_FILE_SIZE").GetValue<std::int32_t>();
    // Has to come before the cast below, where -1 would wrap to a huge unsigned number and let
    // nearly any size through.
    if (megabytes < 0)
        return false;
    // A megabyte is 1,000,000 bytes here, not 1,048,576. The cast comes before the multiplication
    // because 3000 megabytes already exceed the 32-bit maximum of 2,147,483,647 bytes; in 64 bits
    // even the largest limit fits.
    return bytes <= static_cast<std::uintmax_t>(megabytes) * 1'000'000u;
}
