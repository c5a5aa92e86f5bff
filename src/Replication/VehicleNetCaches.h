#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace vorel
{

class FClassNetCache;
class RErederIzuravi;
class UClass;

// One driveable vehicle Blueprint and the replicated fields it adds below the
// native vehicle levels, in its declared order.
struct FVehicleFieldRow
{
    std::string_view ClassName;
    std::span<const char* const> Fields;
};

// Net field chains of driveable vehicles (actors of exactly the native vehicle
// class): one level per vehicle Blueprint on the native vehicle chain, built
// on first use of the class and then shared. Class names match ignoring case.
// A class the table lacks is reported once and gets the native chain.
class ZorvVehicleNetCaches
{
public:
    // The vehicle Blueprints whose added fields are known.
    static std::span<const FVehicleFieldRow> VehicleFields();

    // The chain of a vehicle of this class on Base (the native vehicle level).
    static const FClassNetCache& For(const UClass* VehicleClass, const FClassNetCache& Base);
    // The same from the class's name; none (a class without a name) gives
    // Base, remembered nowhere.
    static const FClassNetCache& ForClassName(std::optional<std::string_view> ClassName, const FClassNetCache& Base);

    // VEHICLE_RPC_DECODE exactly "1" in the process settings, read on every
    // call: the incoming reader then decodes a vehicle's content blocks as RPC
    // fields of these chains instead of taking them as the driver's state block.
    static bool DecodeEnabled();
    static bool DecodeEnabledFrom(const RErederIzuravi& Settings);
};

} // namespace vorel
