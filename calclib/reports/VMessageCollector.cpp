/*
 * Writes each incoming message as a result page row before queueing it, and sends kilometre
 * results down the same path as messages.
 */
#include "calclib/reports/VMessageCollector.h"

VMessageCollector::VMessageCollector(const std::wstring& folder, const std::wstring& baseName,
                                     VNotificationWriter* notifications, VPageWriting writing)
    : folder(folder), baseName(baseName), notifications(notifications), writing(writing)
{
}

void VMessageCollector::Put(const VKespMessageData& message)
{
    WriteRideResultPage(message, folder, baseName, notifications, writing);
    Emit(message);
}

void VMessageCollector::Put(const VKESPKmDataPtr& kmData)
{
    if (!kmData)
        NULL_POINTER_ERROR;
    // The base reference leaves only the message overload to match; virtual dispatch then runs the
    // override above.
    VDataIn<VKespMessageData>& messages = *this;
    messages.Put(VKespMessageData::OfKmResult(kmData));
}
