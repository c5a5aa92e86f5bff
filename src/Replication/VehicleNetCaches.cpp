#include "Replication/VehicleNetCaches.h"

#include "Core/Class.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Net/ClassNetCache.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/ReplicationSettings.h"

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace vorel
{
namespace
{

constexpr const char* const VehicleNetAntelopeVehicleNames[] = {
    "ApplyImpulse", "AttachedPickups", "DoorMesh", "HonkMulticast", "HonkToServer", "ImpactLocation",
    "ImpulseVector", "Update Damage State", "ZorvPickup",
};
constexpr const char* const VehicleNetFerretVehicleNames[] = {
    "AttachedPickups", "DoorMesh", "ImpactLocation", "ImpulseVector", "Update Damage State", "ZorvPickup",
};
constexpr const char* const VehicleNetGolfCartVehicleNames[] = {
    "ApplyImpulse", "AttachedPickups", "DoorMesh", "ImpactLocation", "ImpulseVector", "Update Damage State",
    "ZorvPickup",
};
constexpr const char* const VehicleNetOctopusVehicleNames[] = {"HitWithPickaxe"};
constexpr const char* const VehicleNetPushCannonNames[] = {
    "ApplyImpulse", "AttachedPickups", "DoorMesh", "ImpulseVector", "PawnLaunchedCosmetics", "Update Damage State",
    "ZorvPickup",
};
constexpr const char* const VehicleNetShoppingCartVehicleNames[] = {
    "ApplyImpulse", "AttachedPickups", "ImpulseVector", "Update Damage State", "ZorvPickup",
};

constexpr FVehicleFieldRow VehicleFieldRowTable[] = {
    {"AntelopeVehicle_C", VehicleNetAntelopeVehicleNames},
    {"FerretVehicle_C", VehicleNetFerretVehicleNames},
    {"GolfCartVehicleSK_C", VehicleNetGolfCartVehicleNames},
    {"OctopusVehicle_C", VehicleNetOctopusVehicleNames},
    {"PushCannon_C", VehicleNetPushCannonNames},
    {"ShoppingCartVehicleSK_C", VehicleNetShoppingCartVehicleNames},
};

struct FVehicleChainCache
{
    std::mutex Lock;
    // A class the table lacks maps to the base chain (no level of its own).
    std::unordered_map<std::string, const FClassNetCache*, FCaseFoldHash, FCaseFoldEqual> ChainsByClass;
    std::vector<std::unique_ptr<FClassNetCache>> Built;
};

FVehicleChainCache& VehicleChainCache()
{
    static FVehicleChainCache Cache;
    return Cache;
}

struct FVehicleWarnedClasses
{
    std::mutex Lock;
    std::unordered_set<std::string, FCaseFoldHash, FCaseFoldEqual> Names;

    bool AddIfAbsent(std::string_view Name)
    {
        std::lock_guard Guard(Lock);
        if (Names.find(Name) != Names.end()) return false;
        Names.emplace(Name);
        return true;
    }
};

FVehicleWarnedClasses& VehicleWarnedClasses()
{
    static FVehicleWarnedClasses Warned;
    return Warned;
}

const FVehicleFieldRow* FindVehicleRow(std::string_view ClassName)
{
    for (const FVehicleFieldRow& Row : VehicleFieldRowTable)
    {
        if (FCaseFoldEqual{}(Row.ClassName, ClassName)) return &Row;
    }
    return nullptr;
}

// Only under the cache's lock.
const FClassNetCache& VehicleChainForLocked(FVehicleChainCache& Cache, std::string_view ClassName,
                                            const FClassNetCache& Base)
{
    if (const auto Found = Cache.ChainsByClass.find(ClassName); Found != Cache.ChainsByClass.end())
        return *Found->second;

    if (const FVehicleFieldRow* Row = FindVehicleRow(ClassName))
    {
        Cache.Built.push_back(
            std::make_unique<FClassNetCache>(&Base, NativeClassNetCache::OwnFieldsSorted(Row->Fields)));
        const FClassNetCache& Chain = *Cache.Built.back();
        Cache.ChainsByClass.emplace(ClassName, &Chain);
        Log::Line(fmt::format("ZorvVehicleNetCaches: '{}' adds {} net field(s) - maxIndex {}.", ClassName,
                              Row->Fields.size(), Chain.GetMaxIndex()));
        return Chain;
    }

    if (VehicleWarnedClasses().AddIfAbsent(ClassName))
        Log::Line(fmt::format("ZorvVehicleNetCaches: '{}' is not in the generated table - using the native "
                              "AZorvOrvaneVehicle chain. If this Blueprint adds replicated fields, every RPC it sends "
                              "will decode at the wrong field width. Re-run Tools/VehicleNetCaches/gen_vehicle_caches.",
                              ClassName));
    Cache.ChainsByClass.emplace(ClassName, &Base);
    return Base;
}

} // namespace

std::span<const FVehicleFieldRow> ZorvVehicleNetCaches::VehicleFields()
{
    return VehicleFieldRowTable;
}

const FClassNetCache& ZorvVehicleNetCaches::For(const UClass* VehicleClass, const FClassNetCache& Base)
{
    if (!VehicleClass || VehicleClass->Name.IsNone()) return Base;
    // One reused buffer per thread: a known class costs no allocation.
    thread_local std::string Name;
    Name.clear();
    VehicleClass->Name.AppendString(Name);
    return ForClassName(std::string_view(Name), Base);
}

const FClassNetCache& ZorvVehicleNetCaches::ForClassName(std::optional<std::string_view> ClassName,
                                                         const FClassNetCache& Base)
{
    if (!ClassName || ClassName->empty()) return Base;
    FVehicleChainCache& Cache = VehicleChainCache();
    std::lock_guard Guard(Cache.Lock);
    return VehicleChainForLocked(Cache, *ClassName, Base);
}

bool ZorvVehicleNetCaches::DecodeEnabled()
{
    return DecodeEnabledFrom(ZIvorevIzozuzo::Options());
}

bool ZorvVehicleNetCaches::DecodeEnabledFrom(const RErederIzuravi& Settings)
{
    return Settings[ReplicationSettings::VehicleRpcDecode];
}

} // namespace vorel
