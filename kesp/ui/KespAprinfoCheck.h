#pragma once

// The a-priori check before a ride ("Проверка" of the start-ride dialog): report templates of the filter "kesp"
// built over the chosen way section, each document written into the documents folder and opened.

#include <string>

#include <boost/shared_ptr.hpp>

#include "kesp/ui/VKespTrackObjects.h"

class VIBDatabase;
struct VKespRideDescr;
struct VRideSection;
class wxWindow;

// The select of way sections the templates take as SQL_WAY_SECTIONS for a main-way section: the way by its
// database key when it is known, else by its direction and way codes as SQL literals; empty without a way.
std::wstring MainWaySectionsSql(const VRideSection& section);
// The same for a route: every way of the object list with its whole range, one select per way joined by "union ".
std::wstring RouteWaySectionsSql(const VTrackObjects& objects);

// Runs the check over the dialog's working section (main ways), its object list (a route) or nothing (station
// ways). "Отсутствует соединение с базой данных" without a connected database.
void RunAprinfoCheck(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database, const VKespRideDescr& descr,
                     const VRideSection& working, const VTrackObjects& objects);
