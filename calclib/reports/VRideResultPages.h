#pragma once

// The result pages of a ride: seven HTML pages beside the ride's output that grow by one row for every
// a-priori event, mark, overstep and kilometre result that the decoding finds, so that a page opened while
// the ride still runs shows what has been found so far. The pages keep no state in memory: a page gets its
// head when its file does not exist yet, and every row is appended with one open, write and close.
//
// File names are the base name followed by the page's suffix, with path separators and ".." made harmless;
// every text that comes from the ride or its passport is escaped.

#include <string>

struct VKespMessageData;
class VNotificationWriter;

struct VRideResultPage
{
    const wchar_t* suffix;
    const wchar_t* title;
};

// The seven pages in the order in which WriteRideResultPages closes them.
inline constexpr VRideResultPage RIDE_RESULT_PAGES[] = {
    {L"_aprinfo_log.html", L"Априорные события"},
    {L"_marks.html", L"Метки оператора"},
    {L"_ovr_geometry.html", L"Отступления (геометрия)"},
    {L"_ovr_express.html", L"Отступления (экспресс-оценка)"},
    {L"_ovr_extra.html", L"Отступления (дополнительные)"},
    {L"_ovr_service.html", L"Отступления (служебные)"},
    {L"_kmresult.html", L"Балловая оценка км"},
};

// How a run writes its pages. Live: under their own names, a row at a time, so that a page opened while the ride
// runs shows what has been found so far (a ride cut short leaves its pages without their foot). Whole: under the
// temporary names of the file replacement (TemporaryPathOf: the page's name, the process id, ".part"), each renamed
// to its own name once it is closed, so that a run cut short leaves no half page under a page's name.
enum class VPageWriting
{
    Live,
    Whole,
};

// The full path of one page of the ride.
std::wstring RideResultPagePath(const std::wstring& folder, const std::wstring& baseName, const VRideResultPage& page);

// Appends the message's row to the page of its kind (1 events, 2 marks, 3 oversteps by group, 4 kilometre
// results), writing the page head first when the page does not exist; any other kind touches nothing. An
// overstep goes to the notification writer too when one is given. The head reads the direction and the way
// of the installed track situation: without one the error of the situation passes to the caller and nothing
// is written. A page that cannot be appended to is the error "Не удалось записать страницу результатов поездки"
// with its path.
void WriteRideResultPage(const VKespMessageData& message, const std::wstring& folder, const std::wstring& baseName,
                         VNotificationWriter* notifications, VPageWriting writing = VPageWriting::Live);

// Closes every page of the ride that exists and is not closed yet: the end of its table and the page foot; written
// whole, a closed page is renamed to its own name. The pages that can be closed are, then the first that could not
// be is the error of WriteRideResultPage.
void WriteRideResultPages(const std::wstring& folder, const std::wstring& baseName,
                          VPageWriting writing = VPageWriting::Live);

// Whether the file is a result page (by its name) that was never closed: what a live ride cut short leaves.
bool IsUnclosedRideResultPage(const std::wstring& path);
