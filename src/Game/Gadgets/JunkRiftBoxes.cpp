// The junk rift's supply boxes: which fall, where they land and the loot
// they leave on the floor.

#include "Game/Gadgets/JunkRift.h"

#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Gadgets/ZorvJunkRiftBox.h"
#include "Game/Gadgets/ZorvJunkRiftSpawner.h"
#include "Game/Loot/FloorLoot.h"
#include "Game/Loot/LootTables.h"
#include "World/World.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace vorel
{

namespace
{
constexpr std::string_view AmmoBoxClass = "/Game/Orvane/Items/Consumables/ZavudUdavod/"
                                          "ZOV_Orvane_ZavudUdavod_ExtraDrop_Ammo.ZOV_Orvane_ZavudUdavod_ExtraDrop_Ammo_C";
constexpr std::string_view ResourceBoxClass =
    "/Game/Orvane/Items/Consumables/ZavudUdavod/"
    "ZOV_Orvane_ZavudUdavod_ExtraDrop_Resource.ZOV_Orvane_ZavudUdavod_ExtraDrop_Resource_C";
constexpr std::string_view DroneBoxClass =
    "/Game/Orvane/Items/Consumables/RurozIdore/ZOV_Orvane_RurozIdore_Box.ZOV_Orvane_RurozIdore_Box_C";
constexpr std::string_view BoxSpawnCue = "GameplayCue.Orvane.Item.ZavudUdavod.Secondary.Spawn";
constexpr std::string_view BoxDestroyCue = "GameplayCue.Orvane.Item.ZavudUdavod.Secondary.Destroy";
constexpr std::string_view DroneDestroyCue = "GameplayCue.Orvane.Item.RurozIdore.DestroyedBottom";
constexpr std::string_view DroneLoot = "Loot_OrvaneDingo";
constexpr std::string_view AmmoLoot = "Loot_OrvaneAmmoLarge";

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float DropCircle = 200.0f;
// Without ground under it a box falls this far.
constexpr float FallWithoutGround = 1500.0f;
constexpr float Gravity = 2800.0f;
constexpr float RemoveAfterLanding = 1.0f;
constexpr float StackSpread = 60.0f;
constexpr int32_t ResourceCount = 30;
constexpr float DroneChance = 0.2f;
constexpr float WoodAbove = 0.35f;
constexpr float MetalBelow = 0.7f;

// "WoodItemData" of "/Game/.../WoodItemData.WoodItemData".
std::string_view AfterLastDot(std::string_view Path)
{
    const size_t Dot = Path.rfind('.');
    return Dot == std::string_view::npos ? Path : Path.substr(Dot + 1);
}

std::string_view ClassNameOf(const AZorvJunkRiftBox& Box)
{
    if (dynamic_cast<const AZorvJunkRiftResourceBox*>(&Box)) return AZorvJunkRiftResourceBox::StaticClassName;
    if (dynamic_cast<const AZorvJunkRiftDroneBox*>(&Box)) return AZorvJunkRiftDroneBox::StaticClassName;
    if (dynamic_cast<const AZorvJunkRiftAmmoBox*>(&Box)) return AZorvJunkRiftAmmoBox::StaticClassName;
    return AZorvJunkRiftBox::StaticClassName;
}

template <typename T>
AZorvJunkRiftBox* SpawnBox(UWorld& World, std::string_view ClassPath)
{
    FActorSpawnParameters Params;
    Params.ObjectFlags = 64;
    T* Box = World.SpawnActor<T>(GUClassArray::StaticClassForPath<T>(ClassPath), Params);
    if (Box == nullptr) throw std::runtime_error("the spawn gave no actor");
    return Box;
}
} // namespace

std::string_view ZorvJunkRift::NameOf(EExtra Kind)
{
    switch (Kind)
    {
    case EExtra::Ammo: return "Ammo";
    case EExtra::Drone: return "Drone";
    case EExtra::Resource: break;
    }
    return "Resource";
}

std::vector<ZorvJunkRift::EExtra> ZorvJunkRift::SelectThingsToDrop(FSubtractiveRandom& Random)
{
    const int32_t Resources = 3 + Random.NextInt(3);
    std::vector<EExtra> Out(size_t(Resources), EExtra::Resource);
    const EExtra Special = float(Random.NextDouble()) < DroneChance ? EExtra::Drone : EExtra::Ammo;
    // Never last: the position is drawn among the resource boxes' places.
    Out.insert(Out.begin() + Random.NextInt(Resources), Special);
    return Out;
}

void ZorvJunkRift::SpawnExtra(UWorld& World, FState& State, FRift& Rift, EExtra Kind)
{
    const float Now = World.TimeSeconds;
    const float Angle = State.NextFloat() * TwoPi;
    const FVector Start{Rift.Location.X + DropCircle * std::cos(Angle), Rift.Location.Y + DropCircle * std::sin(Angle),
                        Rift.Location.Z};
    if (AZorvJunkRiftSpawner* Spawner = Rift.Spawner.Get()) SendCue(World, *Spawner, BoxSpawnCue, Start, std::nullopt);
    try
    {
        AZorvJunkRiftBox* Box = Kind == EExtra::Ammo    ? SpawnBox<AZorvJunkRiftAmmoBox>(World, AmmoBoxClass)
                                : Kind == EExtra::Drone ? SpawnBox<AZorvJunkRiftDroneBox>(World, DroneBoxClass)
                                                        : SpawnBox<AZorvJunkRiftResourceBox>(World, ResourceBoxClass);
        if (auto* Resource = dynamic_cast<AZorvJunkRiftResourceBox*>(Box))
        {
            Resource->ResourceType = 0;
            if (State.NextFloat() < WoodAbove) Resource->ResourceType = State.NextFloat() < MetalBelow ? 2 : 1;
            Resource->MeshIndex = State.Random.NextInt(2);
            Resource->ItemCountToSpawn = ResourceCount;
            Resource->ItemDefToSpawn = UAssetRegistry::GetOrCreate(Materials[Resource->ResourceType]);
        }
        Box->SetActorLocation(Start);
        Box->Rotation = FRotator{0.0f, State.NextFloat() * 360.0f, 0.0f};
        Box->bPlayerPlaced = false;
        Box->Role = ENetRole::Authority;
        Box->EnsureAbilitySystemComponent(true);
        Box->SetReplicates(true);

        const FVector Ground =
            GroundUnder(World, Start).value_or(FVector{Start.X, Start.Y, Start.Z - FallWithoutGround});
        const float Height = std::max(0.0f, Start.Z - Ground.Z);
        auto Record = std::make_shared<FBox>();
        Record->Box = Box;
        Record->Ground = Ground;
        Record->LandsAt = Now + std::sqrt(2.0f * Height / Gravity);
        State.Boxes.push_back(std::move(Record));
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvJunkRift: could not spawn a {} box - {}", NameOf(Kind), Error.what());
    }
}

void ZorvJunkRift::TickBox(UWorld& World, FState& State, FBox& Record, float Now)
{
    AZorvJunkRiftBox* Box = Record.Box.Get();
    const auto Forget = [&] {
        std::erase_if(State.Boxes, [&](const std::shared_ptr<FBox>& Entry) { return Entry.get() == &Record; });
    };
    if (Box == nullptr || Box->bActorIsBeingDestroyed)
    {
        Forget();
        return;
    }
    if (Record.bLanded)
    {
        if (Now < Record.RemoveAt) return;
        Forget();
        Box->Destroy();
        return;
    }
    if (Now < Record.LandsAt) return;

    Record.bLanded = true;
    Record.RemoveAt = Now + RemoveAfterLanding;
    Box->SetActorLocation(Record.Ground);

    std::vector<ZorvLootTables::FLootDrop> Stacks;
    const auto* Drone = dynamic_cast<const AZorvJunkRiftDroneBox*>(Box);
    if (const auto* Resource = dynamic_cast<const AZorvJunkRiftResourceBox*>(Box))
    {
        const std::optional<std::string_view> Path = UAssetRegistry::PathOf(Resource->ItemDefToSpawn);
        ZorvLootTables::FLootDrop Stack;
        Stack.ItemPath = std::string(Path.value_or(Materials[std::min<size_t>(Resource->ResourceType, 2)]));
        Stack.Count = Resource->ItemCountToSpawn;
        Stacks.push_back(std::move(Stack));
    }
    else
        Stacks = ZorvLootTables::Roll(Drone != nullptr ? DroneLoot : AmmoLoot, State.Random);

    const size_t Count = Stacks.size();
    const FVector& Ground = Record.Ground;
    std::string Listed;
    for (size_t Index = 0; Index < Count; ++Index)
    {
        const float Angle = float(Index) * TwoPi / float(std::max<size_t>(Count, 1));
        const float Distance = Count < 2 ? 0.0f : StackSpread;
        ZorvFloorLoot::SpawnAt(World, Stacks[Index].ItemPath, Stacks[Index].Count,
                               Ground.X + Distance * std::cos(Angle), Ground.Y + Distance * std::sin(Angle), Ground.Z);
        if (Index > 0) Listed += ", ";
        Listed += std::to_string(Stacks[Index].Count) + "x" + std::string(AfterLastDot(Stacks[Index].ItemPath));
    }
    SendCue(World, *Box, Drone != nullptr ? DroneDestroyCue : BoxDestroyCue, Ground, std::nullopt);
    Box->HiddenInGame = true;
    if (Drone != nullptr) Box->bHidden = true;
    Box->FlushNetDormancy();
    Log::Format("ZorvJunkRift: {} landed at {} - {}", ClassNameOf(*Box), Ground.ToString(), Listed);
}

} // namespace vorel
