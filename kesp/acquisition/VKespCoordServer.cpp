/*
 * Answers coordinate requests over TCP from a thread of its own: a pulse count and an offset come
 * in, and a place on the way goes out, found on a straight line through two published points.
 * Other threads leave values in locked members, and Refresh copies the changed ones into the
 * Acceptor before an answer is built. A Connection goes from signature to body to answer and back
 * to the next signature, while the Acceptor owns the connections and keeps one accept pending.
 * Their handlers run one after another on the thread of Run, so they share the Acceptor's state
 * without locks.
 */
#include "kesp/acquisition/VKespCoordServer.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <list>
#include <optional>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/LittleEndian.h"
#include "kesp/acquisition/VKespConfig.h"

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace
{

constexpr const wchar_t* Prefix = L"KespCoord: ";
constexpr const wchar_t* Message = L"KespCoord: Сообщение Сервера Координат: ";
// Has to hold the signature and the longest request body, one at a time: both are read to the
// start of the same buffer, whose size the pointer-and-length form of asio::buffer does not check.
constexpr std::size_t ReceiveBufferSize = 128;
// A computed coordinate beyond this is no place on a way, m; it would not fit the answer's kilometre.
constexpr double MaxCoordinate = 1e9;

std::int64_t OsThreadId()
{
    return static_cast<std::int64_t>(::syscall(SYS_gettid));
}

std::wstring ErrorMessage(const boost::system::error_code& status)
{
    return Utf8ToWString(status.message());
}

// A reset, an abort or the end of the stream is the client going away; anything else is an error.
void LogConnectionError(const std::wstring& text, const boost::system::error_code& status)
{
    if (status == asio::error::connection_reset || status == asio::error::connection_aborted ||
        status == asio::error::eof)
        VLogStream(LogLevelDebug) << Prefix << text << L": соединение закрыто";
    else
        VLogStream(LogLevelError) << Prefix << text << L": " << ErrorMessage(status);
}

} // namespace

// The listening socket with its connections and the server's copies of the published values; built by the
// server thread and used only there.
class VKespCoordServer::Acceptor
{
public:
    Acceptor(VKespCoordServer& owner, asio::io_context& context);
    // Closes every connection while the event loop still exists; their pending handlers go with the loop.
    ~Acceptor();
    Acceptor(const Acceptor&) = delete;
    Acceptor& operator=(const Acceptor&) = delete;

    void StartAccept();
    void Remove(const std::shared_ptr<Connection>& connection);
    std::vector<std::uint8_t> BuildAnswer(const VCoordRequest& request, const std::wstring& peer);
    void CountAnswer()
    {
        owner.requestCount.Modify([](std::uint64_t& n) { ++n; });
    }
    unsigned ExchangeTimeoutMs() const { return owner.settings.exchangeTimeoutMs; }
    int Verbose() const { return verbose; }
    std::uint16_t Port() const { return acceptor.local_endpoint().port(); }

private:
    void Refresh();

    VKespCoordServer& owner;
    tcp::acceptor acceptor;
    // Holds the connections until Remove; a pending read or write handler holds its connection
    // too, so Remove may be called from inside such a handler.
    std::list<std::shared_ptr<Connection>> connections;
    int verbose;

    std::shared_ptr<const VAprinfo> aprinfo;
    VDppPair pair{};
    std::int64_t rideTime = 0;
    std::int32_t direction = 0;
    std::pair<std::wstring, std::wstring> vps;
    VClientInfo client;
};

// One accepted connection: requests are read and answered one at a time, until an error or a bad signature.
class VKespCoordServer::Connection : public std::enable_shared_from_this<Connection>
{
public:
    // The parameter has already been moved from when the timer is built, so the member is named
    // through this->, and socket must stay declared before timer.
    Connection(Acceptor& acceptor, tcp::socket socket)
        : acceptor(acceptor), socket(std::move(socket)), timer(this->socket.get_executor())
    {
        boost::system::error_code ignored;
        address = this->socket.remote_endpoint(ignored).address();
        peer = Utf8ToWString(address.to_string(ignored));
    }

    const std::wstring& Peer() const { return peer; }
    const asio::ip::address& Address() const { return address; }

    // The read completes when the whole signature is in, or with an error. No timer runs during
    // this wait, so a client may stay connected between requests. The captured self keeps the
    // object alive until the handler has run.
    void ReadSignature()
    {
        asio::async_read(socket, asio::buffer(buffer.data(), CoordSignatureSize),
                         [self = shared_from_this()](const boost::system::error_code& status, std::size_t)
                         { self->OnSignature(status); });
    }

    // May run twice for one connection, on a timeout's way through Remove after the socket is
    // already closed, so errors are ignored.
    void Close()
    {
        boost::system::error_code ignored;
        timer.cancel();
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

private:
    void Fail(const std::wstring& text, const boost::system::error_code& status)
    {
        LogConnectionError(text, status);
        acceptor.Remove(shared_from_this());
    }

    void OnSignature(const boost::system::error_code& status)
    {
        if (status)
            return Fail(L"Сообщение Сервера Координат: Ошибка чтения сигнатуры", status);
        const std::optional<VCoordRequestKind> kind = ParseCoordSignature(buffer.data());
        if (!kind)
            return Fail(L"Некорректная сигнатура", status);
        // Armed once the signature is known, the limit covers the rest of the request, the
        // computation and the sending; OnWritten ends it.
        ArmTimer();
        asio::async_read(socket, asio::buffer(buffer.data(), CoordRequestBodySize(*kind)),
                         [self = shared_from_this(), kind = *kind](const boost::system::error_code& s, std::size_t)
                         { self->OnBody(kind, s); });
    }

    void OnBody(VCoordRequestKind kind, const boost::system::error_code& status)
    {
        if (status)
            return Fail(L"Сообщение Сервера Координат: Ошибка чтения запроса", status);
        // The bytes stay in a member because async_write refers to them until OnWritten; a local
        // vector would be gone by then. No new request is read before that, so nothing overwrites
        // them.
        answer = acceptor.BuildAnswer(ParseCoordRequest(kind, buffer.data()), peer);
        asio::async_write(socket, asio::buffer(answer),
                          [self = shared_from_this()](const boost::system::error_code& s, std::size_t)
                          { self->OnWritten(s); });
    }

    void OnWritten(const boost::system::error_code& status)
    {
        timer.cancel();
        if (status)
            return Fail(L"Сообщение Сервера Координат: Ошибка отправки ответа", status);
        acceptor.CountAnswer();
        ReadSignature();
    }

    // A request that does not arrive whole, or whose answer is not taken, within the limit closes the
    // connection; the pending operation then completes with an error and removes the handler.
    void ArmTimer()
    {
        timer.expires_after(std::chrono::milliseconds(acceptor.ExchangeTimeoutMs()));
        timer.async_wait(
            [weak = weak_from_this()](const boost::system::error_code& status)
            {
                // The timer holds only a weak reference and so does not prolong the connection's
                // life. A cancelled wait arrives with an error status and does nothing.
                const std::shared_ptr<Connection> self = weak.lock();
                if (status || !self)
                    return;
                VLogStream(LogLevelWarn) << Message << L"запрос не обработан за отведенное время, соединение "
                                         << self->peer << L" закрыто";
                boost::system::error_code ignored;
                self->socket.close(ignored);
            });
    }

    Acceptor& acceptor;
    tcp::socket socket;
    asio::steady_timer timer;
    std::array<std::uint8_t, ReceiveBufferSize> buffer{};
    std::vector<std::uint8_t> answer;
    asio::ip::address address;
    std::wstring peer;
};

VKespCoordServer::Acceptor::Acceptor(VKespCoordServer& owner, asio::io_context& context)
    : owner(owner), acceptor(context), verbose(COORDSRV_VERBOSE::Instance().GetValue())
{
    // A text that is no IP address throws here, and the steps below throw when the port is taken;
    // Run catches both. The address decides between IPv4 and IPv6.
    const tcp::endpoint endpoint(asio::ip::make_address(WStringToUtf8(owner.settings.address)), owner.settings.port);
    acceptor.open(endpoint.protocol());
    // Must come before bind to take effect: the server can then restart on its port while old
    // connections are still in TIME_WAIT.
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
}

VKespCoordServer::Acceptor::~Acceptor()
{
    for (const std::shared_ptr<Connection>& connection : connections)
        connection->Close();
}

void VKespCoordServer::Acceptor::StartAccept()
{
    VLogStream(LogLevelDebug) << Message << L"Добавлен обработчик входящего соединения, всего "
                              << connections.size() + 1;
    acceptor.async_accept(
        [this](const boost::system::error_code& status, tcp::socket socket)
        {
            // The accept was cancelled, so no new one is started; the other outcomes, errors
            // included, lead to the StartAccept at the end.
            if (status == asio::error::operation_aborted)
                return;
            if (status)
                LogConnectionError(L"Сообщение Сервера Координат: Ошибка входящего соединения", status);
            else if (connections.size() >= owner.settings.maxConnections)
            {
                // The surplus client is accepted and closed at once: with a limit of 2, a third
                // connection is turned away until one of the two is removed.
                boost::system::error_code ignored;
                const tcp::endpoint peer = socket.remote_endpoint(ignored);
                VLogStream(LogLevelWarn) << Message << L"превышено число соединений (" << owner.settings.maxConnections
                                         << L"), соединение " << Utf8ToWString(peer.address().to_string(ignored))
                                         << L" закрыто";
                socket.close(ignored);
            }
            else
            {
                auto connection = std::make_shared<Connection>(*this, std::move(socket));
                VLogStream(LogLevelDebug) << Message << L"входящее соединение " << connection->Peer();
                const asio::ip::address& address = connection->Address();
                // The set holds IPv4 addresses as 32-bit numbers, each once however often the
                // client connects. Clients with IPv6 addresses are served but not entered.
                if (address.is_v4())
                    owner.clients.Modify([&](std::set<std::uint32_t>& set) { set.insert(address.to_v4().to_uint()); });
                connections.push_back(connection);
                connection->ReadSignature();
            }
            StartAccept();
        });
}

void VKespCoordServer::Acceptor::Remove(const std::shared_ptr<Connection>& connection)
{
    connection->Close();
    connections.remove(connection);
}

// Takes over just the values published since the last call, so a change is logged once. The copies
// then stay the same while the answer is built, whatever other threads publish meanwhile.
void VKespCoordServer::Acceptor::Refresh()
{
    if (auto value = owner.publishedAprinfo.TakeChanged())
    {
        aprinfo = std::move(*value);
        if (verbose > 0)
        {
            VLogStream line(LogLevelInfo);
            line << Message << L"априорная информация ";
            if (aprinfo)
                line << aprinfo->GetDirectionText() << L" "
                     << FormatWaySection(VWaySection(aprinfo->GetWayCoord(aprinfo->absCoordBase),
                                                     aprinfo->GetWayCoord(aprinfo->absCoordEnd)));
        }
    }
    if (auto value = owner.publishedPair.TakeChanged())
    {
        pair = *value;
        if (verbose > 0)
            VLogStream(LogLevelInfo) << std::fixed << std::setprecision(0) << Message << L"пара точек " << L" dpp1="
                                     << pair[0] << L" abs1=" << pair[1] << L" dpp2=" << pair[2] << L" abs2=" << pair[3];
    }
    if (auto value = owner.publishedTime.TakeChanged())
    {
        rideTime = *value;
        if (verbose > 0)
            VLogStream(LogLevelInfo) << Message << L"время поездки "
                                     << VDateTime::FromTimeT(rideTime).FormatIso(VTimeKind::Seconds);
    }
    if (auto value = owner.publishedDirection.TakeChanged())
    {
        direction = *value;
        if (verbose > 0)
            VLogStream(LogLevelInfo) << Message << L"направление поездки " << direction;
    }
    if (auto value = owner.publishedClient.TakeChanged())
    {
        client = std::move(*value);
        if (verbose > 0)
            VLogStream(LogLevelInfo) << Message << L"ID " << client.workstationId << L":" << client.sessionId;
    }
    if (auto value = owner.publishedVps.TakeChanged())
    {
        vps = std::move(*value);
        if (verbose > 0)
            VLogStream(LogLevelInfo) << Message << L"ВПС " << vps.first << L" (ЕКАСУИ " << vps.second << L")";
    }
}

std::vector<std::uint8_t> VKespCoordServer::Acceptor::BuildAnswer(const VCoordRequest& request,
                                                                  const std::wstring& peer)
{
    const bool newFormat = request.WantsNewFormat();
    Refresh();
    if (verbose > 1)
        VLogStream(LogLevelDebug) << Message << L"входящий запрос: DPP=" << request.dpp << L"; IP=" << peer
                                  << L"; смещение " << request.offset
                                  << (newFormat ? L"; новый формат ответа" : L"; старый формат ответа");

    // Two equal points, as in the zero pair, say nothing about the place. Points that differ in
    // one value still count: {100, 5000, 100, 5010} is usable, though its slope is taken as 0.
    const bool pairUsable = !(AlmostEqual(pair[0], pair[2]) && AlmostEqual(pair[1], pair[3]));
    const bool loaded = aprinfo && aprinfo->isLoaded;
    if (verbose > 1 && !pairUsable)
        VLogStream(LogLevelInfo) << Message << L"нулевой DPP";
    if (verbose > 1 && !loaded)
        VLogStream(LogLevelInfo) << Message << L"отсутствует Априорная информаци";

    const auto dpp = static_cast<std::uint32_t>(request.dpp);
    const auto errorAnswer = [&](bool usable, bool present)
    {
        if (newFormat)
        {
            const VNewCoordAnswer answer = MakeCoordErrorAnswerX(dpp, usable, present);
            return std::vector<std::uint8_t>(answer.begin(), answer.end());
        }
        const VOldCoordAnswer answer = MakeCoordErrorAnswer(dpp, usable, present);
        return std::vector<std::uint8_t>(answer.begin(), answer.end());
    };

    // A request with neither pulse count nor offset asks for the last published answer. It is
    // served before the checks below, so it gets that answer even without a usable pair or loaded
    // information.
    if (request.dpp == 0 && request.offset == 0)
    {
        if (!newFormat)
        {
            const VOldCoordAnswer answer = owner.publishedOldAnswer.Get();
            return {answer.begin(), answer.end()};
        }
        VNewCoordAnswer answer = owner.publishedNewAnswer.Get();
        PutCoordText(answer.data() + NewAnswerCarNameOffset, NewAnswerCarTextSize, vps.first);
        PutCoordText(answer.data() + NewAnswerCarCodeOffset, NewAnswerCarTextSize, vps.second);
        return {answer.begin(), answer.end()};
    }
    if (!pairUsable || !loaded)
        return errorAnswer(pairUsable, loaded);

    // A zero pulse count with an offset means an offset from the current place: the count is then
    // read from the last published old-format answer. The place below is still given the requested
    // 0 as its count.
    double at = request.dpp;
    if (request.dpp == 0)
        at = owner.publishedOldAnswer.Read(
            [](const VOldCoordAnswer& answer)
            { return static_cast<double>(le::Load<std::uint32_t>(answer.data() + CoordAnswerDppOffset)); });
    const auto [dpp1, abs1, dpp2, abs2] = pair;
    // A line through two points of one pulse count has no slope to follow: the place is that of the points.
    const double slope = AlmostEqual(abs1, abs2) || dpp1 == dpp2 ? 0.0 : (abs2 - abs1) / (dpp2 - dpp1);
    // With the points 1000 pulses at 5000 m and 3000 pulses at 6000 m the slope is 0.5 m per
    // pulse, so a request for 1500 with offset 10 gives 5000 + 500 * 0.5 + 10 = 5260 m. Counts
    // outside the two points are extrapolated: 4000 without an offset gives 6500 m.
    const double coordinate = abs1 + (at - dpp1) * slope + request.offset;
    // isfinite also catches NaN, which the comparison with the limit would let through. Both flags
    // are true, as neither the pair nor the information is missing.
    if (!std::isfinite(coordinate) || std::fabs(coordinate) > MaxCoordinate)
        return errorAnswer(true, true);

    const VCoordPlace place{dpp, coordinate, rideTime, direction};
    std::vector<std::uint8_t> bytes;
    VWayCoord way;
    if (newFormat)
    {
        const VNewCoordAnswer answer = MakeCoordAnswerX(place, *aprinfo, VCoordCarIds{vps.first, vps.second, client});
        bytes.assign(answer.begin(), answer.end());
    }
    else
    {
        const VOldCoordAnswer answer = MakeCoordAnswer(place, *aprinfo);
        bytes.assign(answer.begin(), answer.end());
    }
    if (verbose > 1)
    {
        way = aprinfo->GetWayCoord(coordinate);
        VLogStream(LogLevelDebug) << Message << L"DPP=" << request.dpp << L"; координата " << way.km << L"km"
                                  << static_cast<std::int64_t>(way.m) << L"m (" << static_cast<std::int64_t>(coordinate)
                                  << L")" << (newFormat ? L"; новый формат ответа" : L"");
    }
    return bytes;
}

VCoordServerSettings CoordServerSettings(const VKespConfig& config)
{
    VCoordServerSettings settings;
    settings.address = config.CoordServerAddress.value;
    // Checked as a 32-bit number before the cast, which would turn 70000 into 4464. A value out of
    // range leaves the default port of the structure; 0 passes and lets the system choose a free
    // port, which Run reads back.
    const std::int32_t port = config.CoordServerPort.value;
    if (port >= 0 && port <= 65535)
        settings.port = static_cast<std::uint16_t>(port);
    else
        VLogStream(LogLevelWarn) << Prefix << L"некорректный порт сервера координат " << port << L", взят порт "
                                 << settings.port;
    const std::int32_t clients = config.CoordServerMaxClients.value;
    // A count below 1 leaves the default: cast to an unsigned size, -1 would become the largest
    // number and lift the limit.
    if (clients >= 1)
        settings.maxConnections = static_cast<std::size_t>(clients);
    else
        VLogStream(LogLevelWarn) << Prefix << L"некорректное число клиентов сервера координат " << clients
                                 << L", взято " << settings.maxConnections;
    return settings;
}

VKespCoordServer::VKespCoordServer(VCoordServerSettings serverSettings) : settings(std::move(serverSettings)) {}

VKespCoordServer::~VKespCoordServer()
{
    // The thread works with members of this object, so it has to end before they are destroyed.
    Stop();
}

bool VKespCoordServer::Start()
{
    const bool ok = start([this] { Run(); });
    if (ok)
        VLogStream(LogLevelInfo) << Prefix << L"Успешно запущен Сервер Координат ID=" << threadId.Get();
    else
    {
        VLogStream(LogLevelError) << Prefix << L"Ошибка при запуске сервера координат";
        stop();
    }
    return ok;
}

// The event loop lives as long as the thread function: the acceptor goes first, and the handlers it leaves
// pending go with the loop without being called.
void VKespCoordServer::Run()
{
    threadId.Set(OsThreadId());
    VLogStream(LogLevelDebug) << Message << L"запущен с TID=" << threadId.Get();
    VLogStream(LogLevelDebug) << Message << L"COORDSRV_VERBOSE=" << COORDSRV_VERBOSE::Instance().GetValue();
    asio::io_context context;
    // Optional, so that the constructor can throw inside the try block and the acceptor can be
    // destroyed at the end while context still exists.
    std::optional<Acceptor> acceptor;
    try
    {
        acceptor.emplace(*this, context);
    }
    catch (const std::exception& e)
    {
        VLogStream(LogLevelError) << Prefix << L"не удалось открыть порт " << settings.port << L" на адресе "
                                  << settings.address << L": " << Utf8ToWString(e.what());
        failed.set();
        return;
    }
    // Takes back the loop and the port on every way out from here, an exception from run included,
    // and before context is destroyed, so that Stop does not find a pointer to a loop that is
    // gone.
    struct VPublished
    {
        LockedValue<asio::io_context*>& loop;
        LockedValue<std::uint16_t>& port;
        ~VPublished()
        {
            loop.Set(nullptr);
            port.Set(0);
        }
    } published{eventLoop, port};
    eventLoop.Set(&context);
    port.Set(acceptor->Port());
    // run returns at once when there is no work, so the first accept has to be pending before it
    // is called.
    acceptor->StartAccept();
    started.set();
    context.run();
    VLogStream(LogLevelInfo) << Prefix << L"Сервер координат завершил цикл";
    acceptor.reset();
}

void VKespCoordServer::Stop()
{
    if (!is_running())
        return;
    // The loop is stopped under the lock that Run also needs for clearing the pointer, so context
    // cannot be destroyed in between. io_context::stop may be called from another thread; a null
    // pointer means that Run has no loop to stop.
    eventLoop.Modify(
        [](asio::io_context* loop)
        {
            if (loop != nullptr)
                loop->stop();
        });
    stop();
    VLogStream(LogLevelInfo) << Prefix << L"Успешно остановлен Сервер Координат 0x" << std::setw(16)
                             << std::setfill(L'0') << 0;
    // Neither Start nor Stop resets this set or the request count, so after a restart the figures
    // cover the earlier runs too.
    const std::set<std::uint32_t> seen = clients.Get();
    VLogStream(LogLevelInfo) << Prefix << L"Сервер Координат: обработано " << requestCount.Get() << L" запросов от "
                             << seen.size() << L" клиентов";
    for (const std::uint32_t address : seen)
        VLogStream(LogLevelInfo) << Prefix << L"Сервер Координат: IP клиента: "
                                 << Utf8ToWString(asio::ip::address_v4(address).to_string());
}

// A running server meets the cleared values at its next answer: a request with a pulse count then
// gets an error answer for the missing pair and information. The values are cleared one after
// another, not in a single step.
void VKespCoordServer::ClearPublished()
{
    publishedAprinfo.Set(nullptr);
    publishedPair.Set(VDppPair{});
    publishedTime.Set(0);
    publishedDirection.Set(0);
    publishedVps.Set({});
    publishedClient.Set(VClientInfo());
    publishedOldAnswer.Set(VOldCoordAnswer{});
    publishedNewAnswer.Set(VNewCoordAnswer{});
}
