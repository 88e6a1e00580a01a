#pragma once

// Keeping a ride list in step with what the database says of a ride, the ride found by its file name.

#include "uilib/lists/VListTrails.h"
#include "uilib/lists/VTrailDescription.h"

#include <boost/shared_ptr.hpp>

#include <string>

// The ride takes the place of the ride of that file name in the list, or is appended; a null ride (not registered)
// removes the ride of that name.
inline void PutRide(VListTrails& rides, const std::wstring& name, const boost::shared_ptr<VTrailDescription>& ride)
{
    const std::int64_t found = rides.FindByName(name);
    if (ride && found >= 0)
        rides.GetItems()[static_cast<size_t>(found)] = ride;
    else if (ride)
        rides.PushItem(ride);
    else if (found >= 0)
        rides.GetItems().erase(rides.GetItems().begin() + found);
}

// The registration flag of the file of that name, when the list holds it.
template <typename List> void MarkRegistered(List& files, const std::wstring& name, bool registered)
{
    const std::int64_t found = files.FindByName(name);
    if (found >= 0)
        files.SetInBase(static_cast<size_t>(found), registered);
}
