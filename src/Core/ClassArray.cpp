#include "Core/ClassArray.h"

#include "Core/Class.h"
#include "Core/CoreSettings.h"
#include "Core/ErederIzuravi.h"
#include "Core/ObjectArena.h"
#include "Core/ObjectPathSetting.h"
#include "Core/Package.h"
#include "Core/PackageRegistry.h"

#include <fmt/format.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace vorel
{

namespace
{

// The battle-royale time-of-day manager, unless TODM_CLASS names another.
constexpr std::string_view DefaultTimeOfDayManagerClassPath =
    "/Game/Orvane/Environment/BP_OrvaneTimeOfDayManager.BP_OrvaneTimeOfDayManager_C";

// Server class -> client class path. The "/Game/" rows are asset class paths
// of the game content this project supplies itself (a package, ".", a
// blueprint class name ending in "_C"); the "/Script/" rows are native classes
// of the client. The time-of-day manager row is filled in when the table is
// built.
constexpr FClassPathRow FixedRows[] = {
    {"APlayerController", "/Game/Orvane/Player/BP_OrvanePlayerController.BP_OrvanePlayerController_C"},
    {"APawn", "/Game/Orvane/Player/BP_OrvanePlayerPawn.BP_OrvanePlayerPawn_C"},
    {"AGameState", "/Game/Orvane/Modes/BP_OrvaneGameState.BP_OrvaneGameState_C"},
    {"APlayerState", "/Script/KelvoranGame.ZorvPlayerStateOrvane"},
    {"AZorvInventory", "/Script/KelvoranGame.ZorvInventory"},
    {"AZorvBroadcastRemoteClientInfo", "/Script/KelvoranGame.ZorvBroadcastRemoteClientInfo"},
    {"AZorvPickup", "/Script/KelvoranGame.ZorvPickupOrvane"},
    {"UZorvAbilitySystemComponent", "/Script/KelvoranGame.ZorvAbilitySystemComponentOrvane"},
    {"UZorvControllerComponent_Interaction", "/Script/KelvoranGame.ZorvControllerComponent_Interaction"},
    {"UOrvaneMarkerComponent", "/Script/KelvoranGame.OrvaneMarkerComponent"},
    {"UZorvVehicleSkelMeshComponent", "/Script/KelvoranGame.ZorvVehicleSkelMeshComponent"},
    {"UBuildingStaticMeshComponent", "/Script/Engine.StaticMeshComponent"},
    {"UZorvVehicleSeatComponent", "/Script/KelvoranGame.ZorvVehicleSeatComponent"},
    {"ABGAOstrichDrop", "/Game/Orvane/Vehicles/Mech/BP_MechDropPod.BP_MechDropPod_C"},
    {"ABGAOstrichShieldBubble", "/Game/Orvane/Vehicles/Mech/BP_MechShieldBubble.BP_MechShieldBubble_C"},
    {"AZorvMechVehicle", "/Game/Orvane/Vehicles/Mech/TestMechVehicle.TestMechVehicle_C"},
    {"UMechMeshComponent", "/Script/AnimationBudgetAllocator.SkeletalMeshComponentBudgeted"},
    {"UZiplineMotorComponent", "/Script/Engine.StaticMeshComponent"},
    {"UZorvHealthBarComponent", "/Script/KelvoranGame.ZorvHealthBarComponent"},
    {"UPlaysetLevelStreamComponent", "/Script/KelvoranGame.PlaysetLevelStreamComponent"},
    {"UZorvLevelSaveComponent", "/Script/KelvoranGame.ZorvLevelSaveComponent"},
    {"UObjectInteractionBehavior", "/Script/KelvoranGame.ObjectInteractionBehavior"},
    {"UZorvActorOptionsComponent", "/Script/KelvoranGame.ZorvActorOptionsComponent"},
    {"UZorvMinigameVolumeComponent", "/Script/KelvoranGame.ZorvMinigameVolumeComponent"},
    {"UZorvMinigameLogicComponent", "/Script/KelvoranGame.ZorvMinigameLogicComponent"},
    {"UZorvMinigameSpawnerComponent", "/Script/KelvoranGame.ZorvMinigameSpawnerComponent"},
    {"UZorvGameplayMessageComponent", "/Script/KelvoranGame.ZorvGameplayReceiverMessageComponent"},
    {"UZorvBuildingActorSet", "/Script/KelvoranGame.ZorvBuildingActorSet"},
    {"AZorvTimeOfDayManager", ""},
    {"AZorvOrvaneAircraft", "/Game/Orvane/Aircraft/BP_OrvaneAircraft.BP_OrvaneAircraft_C"},
    {"AZorvSafeZoneIndicator", "/Game/Orvane/SafeZone/BP_OrvaneSafeZoneIndicator.BP_OrvaneSafeZoneIndicator_C"},
    {"AZorvPoiManager", "/Script/KelvoranGame.ZorvPoiManager"},
    {"AZorvClientAnnouncementManager", "/Script/KelvoranGame.ZorvClientAnnouncementManager"},
    {"AZorvSpecialActorReplicationInfo", "/Script/KelvoranGame.ZorvSpecialActorReplicationInfo"},
    {"AZorvPropertyOverrideReplShared", "/Script/KelvoranGame.ZorvPropertyOverrideReplShared"},
    {"AZorvTeamPrivateInfo", "/Script/KelvoranGame.ZorvTeamPrivateInfo"},
    {"AZorvVolumeManager", "/Game/Orvane/Volumes/BP_OrvaneVolumeManager.BP_OrvaneVolumeManager_C"},
    {"AZorvOrvaneSupplyDropLlama", "/Game/Orvane/SupplyDrops/Llama/OrvaneSupplyDrop_Llama.OrvaneSupplyDrop_Llama_C"},
    {"AZorvOrvaneSupplyDrop", "/Game/Orvane/SupplyDrops/OrvaneSupplyDrop.OrvaneSupplyDrop_C"},
    {"AZorvOrvaneSupplyDropBalloon", "/Game/Orvane/SupplyDrops/OrvaneSupplyDropBalloon.OrvaneSupplyDropBalloon_C"},
};
static_assert(std::size(FixedRows) == 40, "the class-path table has 40 rows");

// TODM_CLASS from the process settings, read once when the table is built.
std::optional<std::string> ReadTimeOfDayManagerSetting()
{
    return ZIvorevIzozuzo::Options()[CoreSettings::TimeOfDayManagerClass];
}

struct FClassTable
{
    std::string TimeOfDayManagerPath;
    std::vector<FClassPathRow> Rows;
};

const FClassTable& ClassTable()
{
    static const FClassTable Table = [] {
        FClassTable Built;
        const std::optional<std::string> Setting = ReadTimeOfDayManagerSetting();
        Built.TimeOfDayManagerPath = GUClassArray::TimeOfDayManagerClassPath(
            Setting ? std::optional<std::string_view>(*Setting) : std::nullopt);
        Built.Rows.assign(std::begin(FixedRows), std::end(FixedRows));
        for (FClassPathRow& Row : Built.Rows)
            if (Row.ServerClass == "AZorvTimeOfDayManager") Row.ClassPath = Built.TimeOfDayManagerPath;
        return Built;
    }();
    return Table;
}

// The registry's state. Class objects and default objects live in its arena.
struct FClassRegistry
{
    using FKey = std::tuple<const FServerClass*, bool, std::string>;

    std::mutex Lock;
    std::map<FKey, UClass*, std::less<>> Classes;
    FObjectArena Arena;
};

FClassRegistry& Registry()
{
    static FClassRegistry Instance;
    return Instance;
}

UClass* FindOrMakeClass(const FServerClass& ServerClass, std::optional<std::string_view> ClassPath)
{
    FClassRegistry& State = Registry();
    FClassRegistry::FKey Key{&ServerClass, ClassPath.has_value(), std::string(ClassPath.value_or(""))};
    {
        std::lock_guard Guard(State.Lock);
        if (auto It = State.Classes.find(Key); It != State.Classes.end()) return It->second;
    }

    // Made outside the lock: the package comes from the package registry,
    // whose lock is never taken while this one is held.
    auto Class = std::make_unique<UClass>();
    Class->ServerClass = &ServerClass;
    if (ClassPath)
    {
        const size_t Dot = ClassPath->rfind('.');
        if (Dot == std::string_view::npos)
            throw std::invalid_argument(fmt::format("GUClassArray: '{}' is not a package.class path", *ClassPath));
        Class->ClassPath = std::string(*ClassPath);
        Class->Outer = UPackageRegistry::GetOrCreate(ClassPath->substr(0, Dot));
        Class->Name = FName(ClassPath->substr(Dot + 1));
    }
    else
    {
        Class->Name = FName(ServerClass.Name);
    }

    std::lock_guard Guard(State.Lock);
    if (auto It = State.Classes.find(Key); It != State.Classes.end()) return It->second; // another thread won
    UClass* Made = State.Arena.Adopt(std::move(Class));
    State.Classes.emplace(std::move(Key), Made);
    return Made;
}

} // namespace

std::string FClassPathRow::ToString() const
{
    return fmt::format("FClassPathRow {{ ServerClass = {}, ClassPath = {} }}", ServerClass, ClassPath);
}

UClass* GUClassArray::StaticClass(const FServerClass& ServerClass)
{
    return FindOrMakeClass(ServerClass, ClassPathFor(ServerClass.Name));
}

UClass* GUClassArray::StaticClassForPath(const FServerClass& ServerClass, std::string_view ClassPath)
{
    return FindOrMakeClass(ServerClass, ClassPath);
}

std::optional<std::string_view> GUClassArray::ClassPathFor(std::string_view ServerClassName)
{
    for (const FClassPathRow& Row : ClassTable().Rows)
        if (Row.ServerClass == ServerClassName) return Row.ClassPath;
    return std::nullopt;
}

std::span<const FClassPathRow> GUClassArray::ClassPathTable()
{
    return ClassTable().Rows;
}

std::string GUClassArray::TimeOfDayManagerClassPath(std::optional<std::string_view> Setting)
{
    // Set but empty means "not set", as it always has.
    if (!Setting || Setting->empty()) return std::string(DefaultTimeOfDayManagerClassPath);
    return FObjectPathSetting::Resolve("GUClassArray", CoreSettings::TimeOfDayManagerClass.Key(), Setting,
                                       DefaultTimeOfDayManagerClassPath,
                                       EObjectPathKind::PackageObject);
}

UObject* GUClassArray::AdoptDefaultObject(std::unique_ptr<UObject> Object)
{
    return Registry().Arena.Adopt(std::move(Object));
}

} // namespace vorel
