#include "kesp/acquisition/VKespReceiverASIO.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VInmFrame.h"
#include "kesp/acquisition/DecodeMeasurementFrame.h"
#include "kesp/acquisition/VFrameAligner.h"
#include "kesp/acquisition/VFrameDump.h"

namespace asio = boost::asio;
using asio::ip::tcp;

namespace
{

constexpr const wchar_t* NetworkPrefix = L"NetworkReceiver: ";
constexpr const wchar_t* FilePrefix = L"FileReceiver: ";

// The most bytes one network read takes.
constexpr std::size_t ReadChunk = 64 * 1024;

// The file replay holds at most this many records in the queue before it waits for the ride control.
constexpr std::size_t ReplayQueueLimit = 1024;
constexpr std::uint64_t FastBatch = 1024;
constexpr std::uint64_t ImitationBatch = 64;
// The longest wait of the ride imitation after one batch, ms.
constexpr long long MaxImitationSleepMs = 60000;
// The wait of the ride imitation is cut into slices this long, so that a stop is seen within one slice.
constexpr unsigned ImitationSliceMs = 10;

// A wait as the log shows it: to the nearest millisecond, or the number itself when it has no whole value.
std::wstring WholeMilliseconds(double ms)
{
    if (std::fabs(ms) < 9e18)
        return std::to_wstring(std::llround(ms));
    return std::to_wstring(ms);
}

std::wstring ErrorText(const boost::system::error_code& error)
{
    return StringToWString(error.message());
}

} // namespace

// The network side of a ride, alive while the network thread runs: the socket to the measuring computer, its
// receive buffer, the wait between connection tries and the dumps.
class VKespReceiverASIO::NetworkSession
{
public:
    NetworkSession(VKespReceiverASIO& owner, asio::io_context& context)
        : owner(owner), context(context), socket(context), timer(context),
          dump(owner.dumpLevel >= 1, owner.dumpLevel >= 2, NetworkPrefix, owner.source.maxBufferedCsvLines)
    {
    }

    ~NetworkSession()
    {
        LogDropped();
        dump.Close(owner.dumpFolder.Get());
    }

    void StartConnect()
    {
        const VFrameSource& source = owner.source;
        tcp::resolver resolver(context);
        boost::system::error_code error;
        const auto endpoints = resolver.resolve(WStringToString(source.host), source.service, error);
        if (error)
        {
            RetryLater(error);
            return;
        }
        asio::async_connect(socket, endpoints,
                            [this](const boost::system::error_code& e, const tcp::endpoint&) { OnConnect(e); });
    }

private:
    // A failed try is logged and the next one starts after the wait.
    void RetryLater(const boost::system::error_code& error)
    {
        const VFrameSource& source = owner.source;
        VLogStream(LogLevelWarn) << NetworkPrefix << L"нет соединения с " << source.host << L":"
                                 << StringToWString(source.service) << L" (" << ErrorText(error)
                                 << L"), повтор через " << source.reconnectWaitMs << L" мс";
        boost::system::error_code ignored;
        socket.close(ignored);
        ConnectAfterWait();
    }

    void ConnectAfterWait()
    {
        timer.expires_after(std::chrono::milliseconds(owner.source.reconnectWaitMs));
        timer.async_wait([this](const boost::system::error_code& e) {
            if (!e)
                StartConnect();
        });
    }

    void OnConnect(const boost::system::error_code& error)
    {
        if (error)
        {
            RetryLater(error);
            return;
        }
        VLogStream(LogLevelInfo) << NetworkPrefix << L"соединение установлено";
        ReadMore();
    }

    void ReadMore()
    {
        socket.async_read_some(asio::buffer(chunk),
                               [this](const boost::system::error_code& e, std::size_t n) { OnRead(e, n); });
    }

    // The bytes read are cut into frames at their boundaries; a connection lost in the middle of a frame loses only
    // that part: the bytes read are never decoded.
    void OnRead(const boost::system::error_code& error, std::size_t size)
    {
        if (error)
        {
            if (error == asio::error::eof)
                VLogStream(LogLevelInfo) << NetworkPrefix << L"соединение прекращено";
            else
                VLogStream(LogLevelError) << NetworkPrefix << ErrorText(error);
            LogSkipped();
            LogDropped();
            aligner.Reset();
            boost::system::error_code ignored;
            socket.close(ignored);
            // A connection that brought frames is reopened at once; one that closed before its first frame is
            // tried again after the wait, so that a peer that accepts and closes is not called in a loop.
            if (std::exchange(framesOnConnection, 0) > 0)
                StartConnect();
            else
                ConnectAfterWait();
            return;
        }
        aligner.Append(chunk.data(), size);
        while (const std::uint8_t* frame = aligner.Next())
        {
            LogSkipped();
            OnFrame(VMeasurementFrame(frame, MeasurementFrameSize));
        }
        ReadMore();
    }

    void LogSkipped()
    {
        if (const std::uint64_t skipped = aligner.TakeSkipped(); skipped > 0)
            VLogStream(LogLevelError) << NetworkPrefix << L"нарушена граница кадров, пропущено байт: " << skipped;
    }

    void OnFrame(VMeasurementFrame frame)
    {
        ++framesOnConnection;
        VKespImportedParameter record = DecodeMeasurementFrame(frame);
        owner.linkState.Set(record.originalStream ? 1 : 2);
        if (owner.dumpLevel >= 1)
            dump.Add(frame, owner.dumpFolder.Get());
        Queue(std::move(record));
        owner.framesTaken.Modify([](std::uint64_t& count) { ++count; });
    }

    // A frame that meets a full queue is dropped. A run of them is one line with its count, told once the queue
    // has drained to half its limit (a chain that takes a frame now and then does not end the run), when the
    // connection ends or when the receiver stops.
    void Queue(VKespImportedParameter&& record)
    {
        const std::size_t limit = owner.source.maxQueuedFrames;
        std::size_t held = 0;
        const bool queued = owner.frames.Modify([&](std::deque<VKespImportedParameter>& queue) {
            held = queue.size();
            if (held >= limit)
                return false;
            queue.push_back(std::move(record));
            return true;
        });
        if (!queued)
            ++dropped;
        else if (dropped != 0 && held <= limit / 2)
            LogDropped();
    }

    void LogDropped()
    {
        if (dropped == 0)
            return;
        VLogStream(LogLevelError) << NetworkPrefix << L"очередь кадров заполнена (" << owner.source.maxQueuedFrames
                                  << L"), отброшено кадров: " << dropped;
        dropped = 0;
    }

    VKespReceiverASIO& owner;
    asio::io_context& context;
    tcp::socket socket;
    asio::steady_timer timer;
    std::array<std::uint8_t, ReadChunk> chunk{};
    VFrameAligner aligner;
    VFrameDump dump;
    std::uint64_t dropped = 0;
    std::uint64_t framesOnConnection = 0;
};

// The replay of a measurement file on the receiver thread.
class VKespReceiverASIO::FileReplay
{
public:
    explicit FileReplay(VKespReceiverASIO& owner)
        : owner(owner), imitation(owner.source.kind == VFrameSourceKind::RideImitation),
          batchSize(imitation ? ImitationBatch : FastBatch),
          dump(owner.dumpLevel >= 1, false, FilePrefix, owner.source.maxBufferedCsvLines)
    {
    }

    // Raises failed when the file cannot be opened, else started, then replays until the end, a short read or a
    // stop.
    void Run()
    {
        const VFrameSource& source = owner.source;
        file.open(platform::ToPath(source.file), std::ios::binary);
        if (!file.is_open())
        {
            VLogStream(LogLevelError) << FilePrefix << L"не удалось открыть файл " << source.file;
            owner.failed.set();
            return;
        }
        framesToGo = source.lastFrame >= source.firstFrame ? source.lastFrame - source.firstFrame + 1 : 0;
        if (source.firstFrame > std::numeric_limits<std::uint64_t>::max() / InmFrame::Size)
            framesToGo = 0;
        else
            file.seekg(static_cast<std::streamoff>(source.firstFrame * InmFrame::Size));
        owner.started.set();
        buffer.resize(FastBatch * InmFrame::Size);
        Loop();
        buffer.clear();
        buffer.shrink_to_fit();
        file.close();
        VLogStream(LogLevelInfo) << FilePrefix << L"завершение работы";
        dump.Close(owner.dumpFolder.Get());
    }

private:
    void Loop()
    {
        for (;;)
        {
            const std::uint64_t wanted = std::min(batchSize, framesToGo);
            const std::uint64_t n = Read(wanted);
            if (!PauseCheck())
                return;
            const long long sleepMs = imitation && n > 0 ? ImitationSleep(n) : 0;
            // The folder of the section in force as the batch is taken, as for a network frame: a section the ride
            // opens while it takes the batch's frames gets the next batch.
            const std::wstring folder = owner.dumpFolder.Get();
            Queue(n);
            if (owner.dumpLevel >= 1 && n > 0)
                dump.Add(std::span(buffer.data(), n * InmFrame::Size), folder);
            framesToGo -= n;
            // A file shorter than its description ends with its last whole frame.
            if (n < wanted)
                framesToGo = 0;
            if (framesToGo == 0)
            {
                VLogStream(LogLevelDebug) << FilePrefix << L"конец файла";
                owner.endOfFile.set();
                return;
            }
            while (owner.GetQueuedCount() > ReplayQueueLimit)
            {
                if (!PauseCheck())
                    return;
                threads::sleep_ms(1);
            }
            if (!Sleep(sleepMs))
                return;
        }
    }

    // Whole frames read into the front of the buffer.
    std::uint64_t Read(std::uint64_t count)
    {
        file.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(count * InmFrame::Size));
        return static_cast<std::uint64_t>(file.gcount()) / InmFrame::Size;
    }

    // False on a stop; a pause request waits here until the second request.
    bool PauseCheck()
    {
        const int seen = threads::check_flags(owner.pauseToggle, owner.stop_requested);
        if (seen == 1)
            return false;
        if (seen == 0)
        {
            VLogStream(LogLevelDebug) << FilePrefix << L"пауза";
            owner.pauseToggle.reset();
            if (threads::wait_flags(owner.pauseToggle, owner.stop_requested) == 1)
                return false;
            VLogStream(LogLevelDebug) << FilePrefix << L"продолжение поездки";
            owner.pauseToggle.reset();
        }
        return true;
    }

    const std::uint8_t* Frame(std::uint64_t i) const { return buffer.data() + i * InmFrame::Size; }

    // The time the car needed for the batch's distance at its mean speed, to the nearest ms, at most a minute.
    long long ImitationSleep(std::uint64_t n)
    {
        const double step = le::F64(Frame(n - 1) + InmFrame::WayPassed) - le::F64(Frame(0) + InmFrame::WayPassed);
        double speedSum = 0;
        for (std::uint64_t i = 0; i < n; ++i)
            speedSum += le::F32(Frame(i) + InmFrame::Speed);
        const double avgSpeed = speedSum / static_cast<double>(n) / 3.6;
        double timer = step * 1000;
        if (std::fabs(avgSpeed) > 1)
            timer /= std::fabs(avgSpeed);
        VLogStream(LogLevelDebug) << L"Имитация поездки: step: " << step << L"; avgSpeed: " << avgSpeed
                                  << L"; sleepTimer: " << WholeMilliseconds(timer);
        // A negative or not-a-number wait counts as above the limit.
        if (timer >= 0 && timer <= static_cast<double>(MaxImitationSleepMs))
            return std::llround(timer);
        VLogStream(LogLevelWarn) << L"Имитация поездки: коррекция таймера ожидания " << WholeMilliseconds(timer)
                                 << L" -> " << MaxImitationSleepMs;
        return MaxImitationSleepMs;
    }

    // Decodes the batch under one acquisition of the queue lock. Replayed frames never count as the original
    // stream; a frame without a ride time takes the recording's.
    void Queue(std::uint64_t n)
    {
        const std::uint32_t recordTime = owner.source.recordTime;
        owner.frames.Modify([&](std::deque<VKespImportedParameter>& queue) {
            for (std::uint64_t i = 0; i < n; ++i)
            {
                VKespImportedParameter& record =
                    queue.emplace_back(DecodeMeasurementFrame(VMeasurementFrame(Frame(i), MeasurementFrameSize)));
                record.originalStream = false;
                if (record.rideTime == 0)
                    record.rideTime = recordTime;
            }
        });
    }

    // Sleeps in slices so that a stop ends the wait; false on a stop.
    bool Sleep(long long ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end)
        {
            if (owner.stop_requested.is_set())
                return false;
            threads::sleep_ms(ImitationSliceMs);
        }
        return true;
    }

    VKespReceiverASIO& owner;
    bool imitation;
    std::uint64_t batchSize;
    std::ifstream file;
    std::vector<std::uint8_t> buffer;
    std::uint64_t framesToGo = 0;
    VFrameDump dump;
};

VKespReceiverASIO::VKespReceiverASIO() : dumpLevel(DUMP_INM::Instance().GetValue())
{
    VLogStream(LogLevelDebug) << L"Отладочная опция DUMP_INM = " << dumpLevel;
}

VKespReceiverASIO::~VKespReceiverASIO()
{
    Stop();
}

bool VKespReceiverASIO::Start(const VFrameSource& frameSource)
{
    // The running thread reads the source.
    if (is_running())
        throw std::system_error(std::make_error_code(std::errc::device_or_resource_busy),
                                "VKespReceiverASIO::Start: the receiver is running");
    source = frameSource;
    sourceKind.Set(static_cast<int>(source.kind));
    framesTaken.Set(0);
    if (source.kind == VFrameSourceKind::Network)
        return start([this] { RunNetwork(); });
    return start([this] { FileReplay(*this).Run(); });
}

// The event loop lives as long as the thread function: the session goes first, and the handlers it leaves
// pending go with the loop without being called.
void VKespReceiverASIO::RunNetwork()
{
    asio::io_context context;
    NetworkSession session(*this, context);
    struct VPublished
    {
        LockedValue<asio::io_context*>& loop;
        ~VPublished() { loop.Set(nullptr); }
    } published{eventLoop};
    eventLoop.Set(&context);
    linkState.Set(0);
    started.set();
    session.StartConnect();
    context.run();
}

void VKespReceiverASIO::Stop()
{
    eventLoop.Modify([](asio::io_context* loop) {
        if (loop != nullptr)
            loop->stop();
    });
    stop();
    pauseToggle.reset();
    endOfFile.reset();
}

void VKespReceiverASIO::SetDumpFolder(const std::wstring& folder)
{
    dumpFolder.Set(folder);
}

std::deque<VKespImportedParameter> VKespReceiverASIO::TakeFrames(std::size_t most)
{
    return frames.Modify([most](std::deque<VKespImportedParameter>& queue) {
        if (queue.size() <= most)
            return std::exchange(queue, {});
        const auto end = queue.begin() + static_cast<std::ptrdiff_t>(most);
        std::deque<VKespImportedParameter> taken(std::make_move_iterator(queue.begin()), std::make_move_iterator(end));
        queue.erase(queue.begin(), end);
        return taken;
    });
}

std::size_t VKespReceiverASIO::GetQueuedCount() const
{
    return frames.Read([](const std::deque<VKespImportedParameter>& queue) { return queue.size(); });
}

std::uint64_t VKespReceiverASIO::GetFramesTaken() const
{
    return framesTaken.Get();
}

int VKespReceiverASIO::GetLinkState() const
{
    return linkState.Get();
}

int VKespReceiverASIO::GetSourceKind() const
{
    return sourceKind.Get();
}
