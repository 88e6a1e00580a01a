#pragma once

// The road's default НОД: its one ADM_NOD row named "По умолчанию". The station and level norm imports need it to
// be there; the administrative structure imports make it when the road has none. A road with two such rows has no
// default НОД: which of them the stations and distances belong under cannot be told.

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class VIBDatabase;
struct VIBTransaction;

// The audit text (code srv_code::NodUnknown) of a road without its default НОД.
extern const wchar_t NodMissingText[];

// The id of the road's default НОД; none when the road has none or more than one.
std::optional<std::int64_t> FindDefaultNod(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                           std::int64_t roadId);

// The id of the road's default НОД, made when the road has none, its code one more than the highest code of all
// roads (1 when there is no НОД at all). A highest code that is no whole number below the 32-bit maximum is passed
// to badCode as its message, "ОШИБКА: Некорректный код НОД: " and the code, and the new code is -2147483647.
// Throws VSimpleException with NodMissingText when the road still has not exactly one.
std::int64_t FindOrMakeDefaultNod(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                  std::int64_t roadId, const std::function<void(const std::wstring&)>& badCode);
