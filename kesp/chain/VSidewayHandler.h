#pragma once

// Follows the side-way detector and tells the operator when the car enters a side way and when it leaves it: at the
// first record of a changed side-way state, through the reactions of the handler policy. The records pass unchanged.
// The state starts off the side way, so a ride that begins on one announces the entry at its first record.

#include <functional>
#include <string>
#include <utility>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/params/VKespParameter.h"

// The reactions of the chain: a message box captioned "Съезд" with the way coordinate of the record in the track
// situation, shown through the program's message function, which returns when the operator closed the box.
class VDefaultSidewayHandler
{
public:
    using VShowMessage = std::function<void(const std::wstring& caption, const std::wstring& text)>;

    explicit VDefaultSidewayHandler(VShowMessage show);

    // "Съезд с пути на переводную кривую <km> км <m> м".
    void OnEnter(const VKespParameter& record) const;
    // "Съезд с переводной кривой на путь <km> км <m> м".
    void OnLeave(const VKespParameter& record) const;

private:
    VShowMessage show;
};

template <class Handler> class VSidewayHandler : public VQueuedDataProcessor<VKespParameterPtr, VKespParameterPtr>
{
public:
    explicit VSidewayHandler(Handler handler) : handler(std::move(handler)) {}

    void Put(const VKespParameterPtr& record) override
    {
        const bool onSideway = record->sideway != 0;
        if (onSideway != lastOnSideway)
        {
            if (onSideway)
                handler.OnEnter(*record);
            else
                handler.OnLeave(*record);
        }
        lastOnSideway = onSideway;
        Emit(record);
    }

private:
    Handler handler;
    bool lastOnSideway = false;
};
