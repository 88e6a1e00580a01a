/*
 * Talks to the PPR machine server over a timed TCP connection for a shared ride. One client
 * connects, insists on loaded frame codes and lends out connection and ride. The other requests
 * one rail profile at a time: Load runs Fetch, which sends the codes of the current frame, checks
 * the reply's header and turns the binary points into text. Load logs the exceptions of a fetch,
 * while a failed connection is thrown out of either constructor.
 */
#include "calclib/joints/VPprClients.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <stdexcept>
#include <vector>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VImageSource.h"
#include "calclib/options/VCalcOptions.h"

namespace
{
const std::wstring& Option(const wchar_t* name)
{
    return VCalcOptions::Instance().GetVar(name).GetValue();
}

// The server's address and port, or the message that names the one missing.
const wchar_t* MissingOption()
{
    if (Option(L"PPR_SERVER_ADDRESS").empty())
        return L"Необходимо указать в настройках адрес сервера ППР";
    if (Option(L"PPR_SERVER_PORT").empty())
        return L"Необходимо указать в настройках порт сервера ППР";
    return nullptr;
}

void ConnectToServer(VTimedTcpClient& connection)
{
    if (!connection.Connect(WStringToString(Option(L"PPR_SERVER_ADDRESS")),
                            WStringToString(Option(L"PPR_SERVER_PORT"))))
        throw boost::system::system_error(connection.LastError(), "connect");
}

bool HasFrameCodes(VDataSet& ride)
{
    return ride.Load(PRM_PPR_FILE_CODE) && ride.Load(PRM_PPR_KADR_CODE);
}
} // namespace

VPprDataClient::VPprDataClient(std::shared_ptr<VDataSet> ride, std::chrono::milliseconds limit)
    : connection(limit), ride(std::move(ride))
{
    // The parameter of the same name has been moved from and is null by now, so the member must be
    // named through this.
    if (!this->ride)
        NULL_POINTER_ERROR;
    if (const wchar_t* missing = MissingOption())
        throw std::runtime_error(WStringToUtf8(missing));
    ConnectToServer(connection);
    if (!HasFrameCodes(*this->ride))
        throw std::runtime_error(WStringToUtf8(L"Не загружены коды lsf."));
    CheckFrameCodes();
}

void VPprDataClient::CheckFrameCodes()
{
    const VUlongParameter& files = ride->GetUlongParameter(PRM_PPR_FILE_CODE);
    const VUlongParameter& frames = ride->GetUlongParameter(PRM_PPR_KADR_CODE);
    const std::uint64_t count = std::min(files.GetCount(), frames.GetCount());
    // Written as i + 1 < count because count - 1 would wrap for an empty parameter. Codes (7,1),
    // (7,2), (7,2) give a warning for frame 1.
    for (std::uint64_t i = 0; i + 1 < count; ++i)
        if (files.GetItem(i) == files.GetItem(i + 1) && frames.GetItem(i) == frames.GetItem(i + 1))
        {
            VLogStream(LogLevelWarn) << L"Коды lsf файлов не уникальны. Кадр " << i;
            return;
        }
}

VPprProfileClient::VPprProfileClient(std::shared_ptr<VDataSet> ride, std::uint16_t kind, std::uint64_t first,
                                     std::chrono::milliseconds limit)
    : connection(limit), kind(kind), ride(std::move(ride)), index(first)
{
    if (!this->ride)
        NULL_POINTER_ERROR;
    if (const wchar_t* missing = MissingOption())
    {
        VLogStream(LogLevelError) << missing;
        return;
    }
    ConnectToServer(connection);
    // The result is not needed: without the codes Fetch finds the index past their count and
    // reports the error for the frame.
    HasFrameCodes(*this->ride);
    this->ride->Load(PRM_ABS_COORD);
    Load();
}

void VPprProfileClient::StepForward()
{
    // On the last frame the index stays and the same profile is fetched again, so the caller has
    // to count the frames.
    if (index + 1 < ride->GetFrameCount())
        ++index;
    Load();
}

void VPprProfileClient::Load()
{
    try
    {
        Fetch();
    }
    catch (const std::exception& error)
    {
        VLogStream(LogLevelError) << Utf8ToWString(error.what());
    }
}

void VPprProfileClient::Fetch()
{
    const VUlongParameter& files = ride->GetUlongParameter(PRM_PPR_FILE_CODE);
    const VUlongParameter& frames = ride->GetUlongParameter(PRM_PPR_KADR_CODE);
    if (index >= ride->GetFrameCount() || index >= files.GetCount() || index >= frames.GetCount() ||
        !connection.IsOpen())
        LOCATION_ERROR(L"Ошибка чтения");
    const VFrameCodeRequest request = MakeFrameCodeRequest(files.GetItem(index), frames.GetItem(index), kind);
    std::uint8_t length[4];
    if (!connection.Send(request.data(), request.size()) || !connection.Read(length, sizeof length))
        LOCATION_ERROR(L"Ошибка чтения");
    // The announced length includes the 12 header bytes: 100 points of 8 bytes each come as 812.
    const std::uint32_t n = le::U32(length);
    if (n == 0)
        LOCATION_ERROR(L"Сервер вернул размер данных равный 0");
    std::uint8_t header[12];
    if (!connection.Read(header, sizeof header))
        LOCATION_ERROR(L"Ошибка чтения");
    // The product in 64 bits: a header whose product wraps to the announced size is no profile.
    const std::uint64_t points = std::uint64_t{le::U32(header)} * le::U32(header + 4);
    const std::uint64_t element = le::U32(header + 8);
    if (points * element + 12 != n || element != 8 || n > MAX_REPLY_BYTES)
        LOCATION_ERROR(L"Неверные данные в заголовке посылки");

    // Emptying the text and resetting the stream state are separate steps. Both come after the
    // header check, so a failure before this point keeps the previous line, and a later one leaves
    // only kilometre and metre.
    text.str({});
    text.clear();
    const VWayCoord way = ride->GetAprinfo().GetWayCoord(ride->GetAbsCoord().GetItem(index));
    text << way.km << ", " << way.m;

    std::vector<std::uint8_t> block(n - 12);
    if (!connection.Read(block.data(), block.size()))
        LOCATION_ERROR(L"Ошибка чтения");
    // Direction -1 with orientation 1 gives -1 and mirrors the profile; -1 with -1 gives 1 and
    // does not. A product of 0 mirrors too.
    const bool reversed = static_cast<std::int8_t>(ride->GetMoveDirection()) * ride->GetCarOrientation() < 1;
    for (std::uint64_t k = 0; k < points; ++k)
    {
        // Mirroring also reads the points from the end, which keeps ascending x ascending: -2, 1,
        // 3 become -3, -1, 2.
        const std::uint8_t* point = block.data() + 8 * (reversed ? points - 1 - k : k);
        const float x = le::F32(point);
        // Mirrored, a zero stays 0 and never becomes -0.
        text << ", " << (reversed ? (x == 0 ? 0.0f : -x) : x) << ", " << le::F32(point + 4);
    }
}
