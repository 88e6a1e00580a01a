/*
 * Turns a range of ride frames into values by asking the PPR server once per file and picking each
 * frame's value out of that file's answer. GetFrameValues looks up the file and frame codes, lets
 * RequestFile do the exchange and keeps the decoded answers for the length of the call.
 * FetchFrameValues runs it on a second thread, while the calling thread keeps the progress alive
 * and passes a cancellation on through a shared atomic flag.
 */
#include "admin/commands/PprFrameValues.h"

#include <array>
#include <chrono>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/system/system_error.hpp>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VPprClients.h"

namespace
{
// Writes the low size bytes of value, lowest first: 1024 in 2 bytes becomes 00 04. The caller
// keeps offset + size within 8 and size within 4, since shifting a 32-bit value by 32 or more is
// undefined.
void PutLittleEndian(std::array<std::uint8_t, 8>& bytes, std::size_t offset, std::uint32_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <class T> T ValueAt(const std::uint8_t* bytes)
{
    if constexpr (std::is_same_v<T, float>)
        return le::F32(bytes);
    else
        return le::I32(bytes);
}

// The values of one PPR file; throws on a failed exchange or an oversized answer, the connection then closed.
template <class T>
std::vector<T> RequestFile(VTimedTcpClient& connection, std::uint32_t file, std::uint16_t frame,
                           std::uint16_t requestCode)
{
    std::array<std::uint8_t, 8> request{};
    PutLittleEndian(request, 0, file, 4);
    PutLittleEndian(request, 4, frame, 2);
    PutLittleEndian(request, 6, requestCode, 2);
    if (!connection.Send(request.data(), request.size()))
        throw boost::system::system_error(connection.LastError(), "send");
    std::array<std::uint8_t, 4> lengthBytes{};
    if (!connection.Read(lengthBytes.data(), lengthBytes.size()))
        throw boost::system::system_error(connection.LastError(), "read");
    const std::uint32_t length = le::U32(lengthBytes.data());
    if (length > PPR_MAX_ANSWER_LENGTH)
    {
        // The announced bytes stay unread, so a later request on this connection would take them
        // for its own length prefix.
        connection.Close();
        throw std::length_error(WStringToUtf8(L"Ответ сервера ППР длиннее допустимого: ") + std::to_string(length));
    }
    std::vector<std::uint8_t> data(length);
    // An empty answer is valid: it gives no values, and every frame of that file is then marked
    // missing.
    if (length != 0 && !connection.Read(data.data(), data.size()))
        throw boost::system::system_error(connection.LastError(), "read");
    // Division drops an incomplete last value: 10 bytes give 2 values, and the 2 bytes left over
    // have already been read off the connection.
    std::vector<T> values(length / 4);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = ValueAt<T>(data.data() + 4 * i);
    return values;
}
} // namespace

template <class T>
VPprFrameValues<T> GetFrameValues(VPprDataClient& source, std::uint16_t requestCode, std::uint64_t from,
                                  std::uint64_t to, const std::atomic<bool>* stop)
{
    // Checked before the try block, so the error reaches the caller instead of being logged below.
    if (requestCode < PPR_FIRST_VALUE_REQUEST)
        LOCATION_ERROR(L"Код запроса не поддерживается");
    // Declared outside the try block so that the values gathered before an exception are still
    // returned.
    VPprFrameValues<T> result;
    try
    {
        VDataSet& ride = source.Ride();
        const std::uint64_t frameCount = ride.GetFrameCount();
        if (from >= frameCount || to >= frameCount)
            VLogStream(LogLevelError) << L"Выход за пределы проезда";
        const VUlongParameter& files = ride.GetUlongParameter(PRM_PPR_FILE_CODE);
        const VUlongParameter& frames = ride.GetUlongParameter(PRM_PPR_KADR_CODE);
        std::map<std::uint32_t, std::vector<T>> answers;
        for (std::uint64_t b = from; b <= to; ++b)
        {
            const std::uint32_t file = files.GetItem(b);
            // Only the low 16 bits index the answer: 0x10005 gives 5.
            const auto frame = static_cast<std::uint16_t>(frames.GetItem(b) & 0xFFFF);
            auto found = answers.find(file);
            // The flag matters only when a new exchange is due; frames of files already answered
            // are still filled in after a stop.
            if (found == answers.end() && stop != nullptr && *stop)
                break;
            if (found == answers.end())
                found = answers.emplace(file, RequestFile<T>(source.Connection(), file, frame, requestCode)).first;
            const std::vector<T>& values = found->second;
            // With 2 values in the answer, frame code 1 gets the second one and frame code 2 gets
            // 0 marked missing.
            result.emplace_back(frame < values.size() ? values[frame] : T{}, frame >= values.size());
        }
    }
    catch (const std::exception& error)
    {
        VLogStream(LogLevelError) << Utf8ToWString(error.what());
    }
    return result;
}

template <class T>
VPprFrameValues<T> FetchFrameValues(std::shared_ptr<VPprDataClient> source, std::uint16_t requestCode,
                                    std::uint64_t from, std::uint64_t to, VProgressInterface& progress)
{
    if (!source)
        NULL_POINTER_ERROR;
    // Shared with the task, as the client is, so both outlive this call's locals for as long as
    // the request runs.
    const auto stop = std::make_shared<std::atomic<bool>>(false);
    std::future<VPprFrameValues<T>> request =
        std::async(std::launch::async, [source, requestCode, from, to, stop]
                   { return GetFrameValues<T>(*source, requestCode, from, to, stop.get()); });
    // The wait ends as soon as the result is ready; 50 ms only bounds the pause between progress
    // updates.
    while (request.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
    {
        progress.Update();
        // The loop goes on waiting after a cancellation, because the request ends by itself and
        // its partial result is still collected.
        if (progress.IsCancelled())
            *stop = true;
    }
    return request.get();
}

// The template bodies are visible only here, so other sources can link just the int and float
// versions instantiated below.
template VPprFrameValues<int> GetFrameValues<int>(VPprDataClient&, std::uint16_t, std::uint64_t, std::uint64_t,
                                                  const std::atomic<bool>*);
template VPprFrameValues<float> GetFrameValues<float>(VPprDataClient&, std::uint16_t, std::uint64_t, std::uint64_t,
                                                      const std::atomic<bool>*);
template VPprFrameValues<int> FetchFrameValues<int>(std::shared_ptr<VPprDataClient>, std::uint16_t, std::uint64_t,
                                                    std::uint64_t, VProgressInterface&);
template VPprFrameValues<float> FetchFrameValues<float>(std::shared_ptr<VPprDataClient>, std::uint16_t, std::uint64_t,
                                                        std::uint64_t, VProgressInterface&);
