/*
 * Builds the sheet's header text from fields that its owner fills in, such as car, chief and ride
 * date. The kilometre's time starts as the moment of construction.
 */
#include "grlib/sheets/VKESPHeaderProvider.h"

#include <boost/format.hpp>

#include "baselib/version/ProgramVersion.h"

namespace
{

std::wstring FormatDateTime(const VDateTime& time)
{
    return (boost::wformat(L"%02i.%02i.%04i %02i:%02i") % time.day % time.month % time.year % time.hour %
            time.minute)
        .str();
}

} // namespace

VKESPHeaderProvider::VKESPHeaderProvider() : kmDateTime(VDateTime::Now()) {}

// The index is ignored, so every line asked for is the same text. The reference points to a member
// that the next call overwrites.
const std::wstring& VKESPHeaderProvider::GetLine(std::size_t)
{
    line = (boost::wformat(L"%s: ПО %s (%s) %s: %s (%s) (БПД от %s) <%s><%s><%s><%s><%s %s><Проезд:%s %s>") %
            carMaker % GetProgramVersionAndDate() % instruction % carModel % carNumber % chief % passportDate %
            kmText % FormatDateTime(kmDateTime) % (direction == 1 ? L"Прям" : L"Обр") %
            (movement == 1 ? L"Вперед" : L"Назад") %
            (boost::wformat(L"%02i-%04i") % rideDateTime.month % rideDateTime.year).str() % rideKind %
            FormatDateTime(rideDateTime) % (duplicate ? L"Дубликат" : L""))
               .str();
    return line;
}
