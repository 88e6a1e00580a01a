/*
 * Keeps a current frame index into a ride and turns moves of that index into picture loads through
 * the derived class's Load(). A load is expected to connect with ConnectTo, then call
 * FetchPicture, which sends a request and reads a four-byte length followed by that many bytes.
 * The member found records the outcome, while image changes only after a complete picture has
 * arrived. Channel values and caption texts are read from the ride at the same index.
 */
#include "calclib/joints/VRideImageSource.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/types/Directions.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

VRideImageSource::VRideImageSource(std::shared_ptr<VDataSet> ride, std::uint64_t index, std::chrono::milliseconds limit)
    : VImageSource(limit), ride(std::move(ride)), index(index)
{
    // The parameter of the same name has already been moved from, so the test has to go through
    // the member.
    if (!this->ride)
        NULL_POINTER_ERROR;
    this->ride->Load(PRM_ABS_COORD);
}

std::uint64_t VRideImageSource::FrameCount() const
{
    return ride->GetFrameCount();
}

std::int32_t VRideImageSource::MoveDirection() const
{
    // The low byte is taken as signed, so a direction held as 255 comes out as -1.
    return static_cast<std::int8_t>(ride->GetMoveDirection());
}

std::int32_t VRideImageSource::SpeedSign() const
{
    ride->Load(PRM_SPEED);
    const VParameter& speed = ride->GetParameter(PRM_SPEED);
    // With 5 samples the one at index 2 decides. An empty channel gives 1 without reading a
    // sample, because the count is tested first.
    const std::uint64_t middle = speed.GetCount() / 2;
    return speed.GetCount() == 0 || speed.GetItem(middle) >= 0 ? 1 : -1;
}

std::int32_t VRideImageSource::ServedSide(std::int32_t side) const
{
    return static_cast<std::int32_t>(SignByDirection(side, MoveDirection(), SpeedSign()));
}

std::uint32_t VRideImageSource::Value(std::int32_t code, std::uint64_t frame) const
{
    return ride->GetUlongParameter(code).GetItem(frame);
}

void VRideImageSource::ConnectTo(const std::wstring& address, const std::wstring& port)
{
    if (!connection.Connect(WStringToString(address), WStringToString(port)))
        throw boost::system::system_error(connection.LastError(), "connect");
}

void VRideImageSource::ReadExactly(void* bytes, std::size_t size)
{
    // Read has closed the connection by the time it returns false, but closing leaves LastError as
    // it was, so the cause can still be raised.
    if (!connection.Read(bytes, size))
        throw boost::system::system_error(connection.LastError(), "read");
}

bool VRideImageSource::FetchPicture(const void* request, std::size_t size, const std::wstring& missing)
{
    // Cleared before the first exchange, so that every early return and every exception below
    // leaves it false.
    found = false;
    if (!connection.Send(request, size))
        throw boost::system::system_error(connection.LastError(), "write");
    std::uint8_t length[4];
    ReadExactly(length, sizeof length);
    const std::uint32_t n = le::U32(length);
    if (n == 0)
    {
        VLogStream(LogLevelError) << missing;
        return false;
    }
    // Checked before the buffer is allocated. The announced bytes stay unread, so the connection
    // is closed; otherwise the next reply's length would be read from the middle of this picture.
    if (n > MAX_REPLY_BYTES)
    {
        connection.Close();
        throw boost::system::system_error(boost::asio::error::message_size, "read");
    }
    // Filled as a local buffer first: if the read throws halfway, the earlier picture is still
    // whole.
    std::vector<std::uint8_t> picture(n);
    ReadExactly(picture.data(), picture.size());
    image = std::move(picture);
    found = true;
    return true;
}

std::wstring VRideImageSource::PositionText(const wchar_t* outside) const
{
    if (!InsideRide())
        return outside;
    return KmPosText(ride->GetAprinfo().GetWayCoord(ride->GetAbsCoord().GetItem(index)));
}

std::wstring VRideImageSource::GetDppText() const
{
    return InsideRide() ? std::to_wstring(Value(PRM_DPP, index)) : std::wstring();
}

std::wstring VRideImageSource::GetCaption() const
{
    return GetDirectionText() + L" " + GetPositionText() + L" " + GetDateText() + L" [" + GetDppText() + L"]";
}

void VRideImageSource::StepBack()
{
    if (index > 0)
        --index;
    Load();
}

void VRideImageSource::StepForward()
{
    // Adding to the index rather than subtracting from the count avoids unsigned wrap-around when
    // the ride has no frames.
    if (index + 1 < FrameCount())
        ++index;
    Load();
}

void VRideImageSource::GoToFrame(std::int64_t frame)
{
    if (frame < 0 || static_cast<std::uint64_t>(frame) >= FrameCount())
        return;
    index = static_cast<std::uint64_t>(frame);
    Load();
}

std::wstring VRideImageSource::GetDateText() const
{
    return ride->GetAprinfo().dateRide.FormatDot(VTimeKind::Seconds);
}

std::wstring VRideImageSource::GetDirectionText() const
{
    return ride->GetAprinfo().GetDirectionText();
}

void VRideImageSource::LogOutsideRide()
{
    found = false;
    VLogStream(LogLevelError) << L"Выход за пределы проезда";
}
