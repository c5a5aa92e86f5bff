// How traps and placeable devices enter a match, and their cooldowns.

#include "Abilities/ConsumableSystem.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/ObjectPathName.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/PlayerBuilding.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Physics/VectorMath.h"
#include "Game/Building/Traps/TrapSettings.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Items/ItemNames.h"
#include "Game/Items/ZorvWeapon.h"
#include "Net/IpNetDriver.h"
#include "Rpc/RpcGates.h"
#include "World/ActorSpawnParameters.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>

namespace vorel
{

namespace
{

// Lines a client's trap tool can trigger share the peers' log budget; the
// others (thrown and level traps) are the server's own.
struct FTrapLog
{
    bool bFromPeer = false;

    bool Wanted() const { return bFromPeer ? Log::WantsPeerLine() : !Log::IsSilenced(); }
    template <typename... Args>
    void operator()(fmt::format_string<Args...> Pattern, Args&&... Arguments) const
    {
        if (Wanted()) Log::Line(fmt::format(Pattern, std::forward<Args>(Arguments)...));
    }
};

std::string PlayerName(const APlayerState* PlayerState)
{
    // A level trap may come without a player: it is placed by nobody.
    return PlayerState != nullptr ? PlayerState->Name.ToString() : std::string("nobody");
}

std::string TypeNameOf(const UObject& Object)
{
    return Object.Class != nullptr ? Object.Class->Name.ToString() : std::string("UObject");
}

// The blocker's name in the map-slot line, from whichever form the map's
// prop record has.
template <typename TProp>
std::string BlockerName(const TProp& Prop)
{
    if constexpr (requires { Prop.Name; })
        return fmt::format("{}", Prop.Name);
    else
        return fmt::format("prop {}", Prop.Index);
}

bool WithinOneDegree(float A, float B) { return std::fabs(A - B) <= 1.0f; }

} // namespace

bool ZorvTrapSystem::Resolve(AZorvWeapon& Tool, EBuildingAttachmentType Attachment, std::string_view Source,
                             FPlaceContext& Context)
{
    Context = FPlaceContext{};
    UWorld* World = Tool.GetWorld();
    if (World == nullptr) return false;
    const FTrapLog Line{true};
    APawn* Pawn = Cast<APawn>(Tool.Owner.Get());
    APlayerState* PlayerState = Pawn != nullptr ? Pawn->PlayerState.Get() : nullptr;
    if (PlayerState == nullptr)
    {
        Line("ZorvTrapSystem: {} on {} - the tool has no pawn with a player state, ignoring", Source,
             Tool.Name.ToString());
        return false;
    }
    const FTrapDef* Def = ZorvTraps::For(Tool.WeaponData);
    if (Def == nullptr)
    {
        Line("ZorvTrapSystem: {} on {} - holding '{}', which is not in the trap table, ignoring", Source,
             Tool.Name.ToString(), Tool.WeaponData != nullptr ? Tool.WeaponData->Name.ToString() : std::string());
        return false;
    }
    const FTrapDef* Placed = ZorvTraps::PlacedFor(*Def, Attachment);
    if (Placed == nullptr || Placed->ActorClass.empty())
    {
        Line("ZorvTrapSystem: {} - {} has nothing to place on {}, ignoring", Source, Def->ItemPath,
             ToString(Attachment));
        return false;
    }
    Context = FPlaceContext{World, &Tool, Pawn, PlayerState, Def, Placed, Attachment};
    return true;
}

void ZorvTrapSystem::SpawnDeco(AZorvWeapon& Tool, const FVector& Location, const FRotator& Rotation, AActor* Surface,
                               EBuildingAttachmentType Attachment)
{
    FPlaceContext Context;
    if (!Resolve(Tool, Attachment, "ServerSpawnDeco", Context)) return;
    const FTrapLog Line{true};
    // The client names the place; the server holds it to the player's reach.
    if (!RpcGates::IsWithinInteractReach(*Context.Pawn, Location))
    {
        Line("ZorvTrapSystem: ServerSpawnDeco - {} asked for a trap at {}, beyond reach of its pawn at {}, ignoring",
             PlayerName(Context.PlayerState), Location.ToString(), Context.Pawn->Location.ToString());
        return;
    }
    ABuildingActor* Piece = Cast<ABuildingActor>(Surface);
    if (Surface != nullptr && Piece == nullptr)
        Line("ZorvTrapSystem: ServerSpawnDeco named {} '{}' as the surface - not a building this server knows, "
             "placing unattached",
             TypeNameOf(*Surface), Surface->Name.ToString());
    Place(Context, Location, Rotation, Piece, "ServerSpawnDeco");
}

void ZorvTrapSystem::CreateBuildingAndSpawnDeco(AZorvWeapon& Tool, const FVector& BuildingLocation,
                                                const FRotator& BuildingRotation, const FVector& Location,
                                                const FRotator& Rotation, EBuildingAttachmentType Attachment)
{
    FPlaceContext Context;
    if (!Resolve(Tool, Attachment, "ServerCreateBuildingAndSpawnDeco", Context)) return;
    const FTrapLog Line{true};
    if (!Context.Def->AutoCreateAttachmentBuilding)
    {
        Line("ZorvTrapSystem: {} may not build under itself (bAutoCreateAttachmentBuilding is false) - ignoring",
             Context.Def->ItemPath);
        return;
    }
    // A piece is only built where the player can reach and right under the
    // trap: otherwise repeated sends would build free pieces anywhere.
    if (!RpcGates::IsWithinInteractReach(*Context.Pawn, Location) ||
        !RpcGates::IsWithinInteractReach(*Context.Pawn, BuildingLocation))
    {
        Line("ZorvTrapSystem: ServerCreateBuildingAndSpawnDeco - {} asked for a trap at {} on a piece at {}, beyond "
             "reach of its pawn at {}, ignoring",
             PlayerName(Context.PlayerState), Location.ToString(), BuildingLocation.ToString(),
             Context.Pawn->Location.ToString());
        return;
    }
    if (FVector::DistSquared(Location, BuildingLocation) > BuildingUnderTrapReach * BuildingUnderTrapReach)
    {
        Line("ZorvTrapSystem: ServerCreateBuildingAndSpawnDeco - {} asked for a piece at {}, more than one building "
             "cell from its trap at {}, ignoring",
             PlayerName(Context.PlayerState), BuildingLocation.ToString(), Location.ToString());
        return;
    }
    ABuildingActor* Piece = CreateAttachment(Context, BuildingLocation, Attachment, BuildingRotation.Yaw);
    if (Piece == nullptr) return;
    Place(Context, Location, Rotation, Piece, "ServerCreateBuildingAndSpawnDeco");
}

ABuildingActor* ZorvTrapSystem::CreateAttachment(FPlaceContext& Context, const FVector& Pivot,
                                                 EBuildingAttachmentType Attachment, float Yaw)
{
    const FTrapLog Line{Context.Tool != nullptr};
    const EAutoCreateShape Shape =
        Attachment == EBuildingAttachmentType::ATTACH_Wall && Context.Def->CanBuild(EAutoCreateShape::Wall)
            ? EAutoCreateShape::Wall
            : EAutoCreateShape::Floor;
    if (!Context.Def->CanBuild(Shape))
    {
        Line("ZorvTrapSystem: {} may not build a {} under itself - ignoring", Context.Def->ItemPath, ToString(Shape));
        return nullptr;
    }
    const std::string_view ClassPath = Shape == EAutoCreateShape::Wall ? WoodWallClass : WoodFloorClass;
    UClass* PieceClass = ABuildingActor::ClassForPath(ClassPath);
    const auto Type = static_cast<uint8_t>(ABuildingActor::BuildingTypeFromClassPath(ClassPath));
    UWorld& World = *Context.World;
    if (ABuildingActor* Existing = World.GetSubsystem<BuildingStructuralSupportSystem>().FindAt(Pivot, Type, Yaw))
    {
        Line("ZorvTrapSystem: a {} already stands at {} - placing on it", Type, Pivot.ToString());
        return Existing;
    }
    if (PieceClass == nullptr) return nullptr;
    ABuildingActor* Piece = ZorvPlayerBuilding::PlacePlayerBuilding(World, *PieceClass, Pivot, true, Yaw);
    if (Piece == nullptr) return nullptr;
    Line("ZorvTrapSystem: built a {} ({}) at {} yaw {} for the trap to sit on", Type, ObjectNameOfPath(ClassPath),
         Pivot.ToString(), FormatFixed(Yaw, 0));
    return Piece;
}

void ZorvTrapSystem::PlaceThrown(UWorld& World, APawn& Pawn, std::string_view ItemPath,
                                 EBuildingAttachmentType Attachment, const FVector& Pivot, const FVector& Location,
                                 const FRotator& Rotation, float Yaw)
{
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (PlayerState == nullptr) return;
    const FTrapLog Line{false};
    const FTrapDef* Def = ZorvTraps::ForPath(ItemPath);
    if (Def == nullptr)
    {
        Line("ZorvTrapSystem: thrown trap {} is not in the trap table - ignoring", ItemPath);
        return;
    }
    const FTrapDef* Placed = ZorvTraps::PlacedFor(*Def, Attachment);
    if (Placed == nullptr || Placed->ActorClass.empty())
    {
        Line("ZorvTrapSystem: thrown trap {} has nothing to place on {} - ignoring", Def->ItemPath,
             ToString(Attachment));
        return;
    }
    FPlaceContext Context{&World, nullptr, &Pawn, PlayerState, Def, Placed, Attachment};
    const uint8_t Type = Attachment == EBuildingAttachmentType::ATTACH_Wall ? 0 : 1;
    ABuildingActor* Surface = World.GetSubsystem<BuildingStructuralSupportSystem>().FindAt(Pivot, Type, Yaw);
    if (Surface == nullptr)
    {
        bool bMapTook = false;
        if (World.Options[TrapSettings::ZapperMapCheck])
        {
            const ZorvMapProps::FMapProp* Blocker = nullptr;
            if (World.GetSubsystem<ZorvMapStructures>().SlotBlocked(Pivot, Type, Blocker, Yaw))
            {
                bMapTook = true;
                Line("ZorvTrapSystem: thrown trap's {} slot at {} is taken by the map{}", Type, Pivot.ToString(),
                     Blocker != nullptr ? fmt::format(" ({}) - the trap goes on it", BlockerName(*Blocker))
                                        : std::string(" - no piece made"));
            }
        }
        if (!bMapTook && Attachment != EBuildingAttachmentType::ATTACH_Ceiling && Def->AutoCreateAttachmentBuilding)
            Surface = CreateAttachment(Context, Pivot, Attachment, Yaw);
    }
    Place(Context, Location, Rotation, Surface, "thrown");
}

bool ZorvTrapSystem::PlaceLevelTrap(UWorld& World, APlayerState* PlayerState, std::string_view ClassPath,
                                    const FVector& Location, const FRotator& Rotation, ABuildingActor* Surface,
                                    ABuildingTrap*& OutActor)
{
    OutActor = nullptr;
    const FTrapDef* Def = ZorvTraps::ForActorClass(ClassPath);
    if (Def == nullptr) return false;
    FState& State = World.GetSubsystem<FState>();
    const size_t Before = State.Traps.size();
    FPlaceContext Context{&World,
                          nullptr,
                          nullptr,
                          PlayerState,
                          Def,
                          Def,
                          ContainsCaseFold(ClassPath, "Wall") ? EBuildingAttachmentType::ATTACH_Wall
                                                              : EBuildingAttachmentType::ATTACH_Floor};
    Place(Context, Location, Rotation, Surface, "prefab");
    if (State.Traps.size() > Before) OutActor = State.Traps.back()->Actor.Get();
    return true;
}

void ZorvTrapSystem::Place(FPlaceContext& Context, const FVector& Location, const FRotator& Rotation,
                           ABuildingActor* Surface, std::string_view Source)
{
    UWorld& World = *Context.World;
    FState& State = World.GetSubsystem<FState>();
    const FTrapLog Line{Context.Tool != nullptr};
    const FTrapDef& Placed = *Context.Placed;

    for (const std::unique_ptr<FTrapRuntime>& Record : State.Traps)
    {
        const ABuildingTrap* Other = Record->Actor.Get();
        if (Other == nullptr || Other->bActorIsBeingDestroyed || Other->bDestroyed) continue;
        if (Other->Class == nullptr || !Other->Class->ClassPath ||
            !FCaseFoldEqual{}(*Other->Class->ClassPath, Placed.ActorClass))
            continue;
        if (std::fabs(FRotator::NormalizeAxis(Other->Rotation.Yaw - Rotation.Yaw)) > 1.0f ||
            !WithinOneDegree(Other->Rotation.Pitch, Rotation.Pitch) ||
            !WithinOneDegree(Other->Rotation.Roll, Rotation.Roll))
            continue;
        if (FVector::DistSquared(Other->Location, Location) < 64.0f)
        {
            Line("ZorvTrapSystem: {} - a trap already stands at {}, ignoring (duplicate send)", Source,
                 Location.ToString());
            return;
        }
    }

    ABuildingTrap* Trap = nullptr;
    try
    {
        UClass* TrapClass = GUClassArray::StaticClassForPath<ABuildingTrap>(Placed.ActorClass);
        FActorSpawnParameters Parameters;
        Parameters.ObjectFlags = 64;
        Trap = World.SpawnActor<ABuildingTrap>(TrapClass, Parameters);
    }
    catch (const std::exception& Error)
    {
        Line("ZorvTrapSystem: could not spawn {} - {}", Placed.ActorClass, Error.what());
        return;
    }
    if (Trap == nullptr) return;

    Trap->Role = ENetRole::Authority;
    Trap->SetActorLocation(Location);
    Trap->Rotation = Rotation;
    Trap->EnsureAbilitySystemComponent(true);
    if (Trap->Health == Trap->MaxHealth)
    {
        Trap->Health = Trap->MaxHealth = 200;
        Trap->SyncAttributeSet();
    }
    if (UZorvAbilitySystemComponent* Component = Trap->AbilitySystem;
        Component != nullptr && World.Options[TrapSettings::Abilities])
    {
        UZorvAbilitySystemComponent::GrantAbility(*Component, UAssetRegistry::GetOrCreate(GenericAbility), nullptr, -1,
                                                  true);
        if (const std::string* Path = ZorvTraps::AbilityFor(Placed.ActorClass))
            UZorvAbilitySystemComponent::GrantAbility(*Component, UAssetRegistry::GetOrCreate(*Path), nullptr, -1,
                                                      true);
        else
            Line("ZorvTrapSystem: no ability known for {} - only the generic one granted, so its client-side trigger "
                 "will do nothing",
                 Placed.ActorClass);
    }
    Trap->TrapData = UAssetRegistry::GetOrCreate(Context.Def->ItemPath);
    Trap->AttachedTo = Surface;
    Trap->PlacerState = Context.PlayerState;
    Trap->TrapTeam = Context.PlayerState != nullptr ? Context.PlayerState->TeamIndex : uint8_t(255);
    const FTrapBehaviour* Behaviour = ZorvTraps::BehaviourFor(Placed.ActorClass);
    Trap->TrapKind = Behaviour != nullptr ? Behaviour->Kind : ETrapKind::None;
    if (Trap->TrapKind == ETrapKind::Campfire) Trap->IsActive = true;
    Trap->SetReplicates(true);

    const float Now = World.TimeSeconds;
    const float ArmTime = Behaviour != nullptr ? Behaviour->ArmTime : 0.0f;
    auto Record = std::make_unique<FTrapRuntime>();
    Record->Actor = Trap;
    Record->Behaviour = Behaviour;
    Record->ArmedAt = Now + std::max(ArmTime, 0.1f);
    Record->NextPulseAt = Now + 1.0f;
    FTrapRuntime& Added = *State.Traps.emplace_back(std::move(Record));
    BeginCooldown(World, Added, ArmCooldownEffect, Now + std::max(ArmTime, 1.0f));

    if (Context.Tool != nullptr)
        ZorvConsumableSystem::ConsumeOne(Context.PlayerState, Context.Tool, ObjectNameOfPath(Context.Def->ItemPath));

    Line("ZorvTrapSystem: {} - {} placed {} ({}) at {} rot {}/{}/{} on {}{}", Source, PlayerName(Context.PlayerState),
         ObjectNameOfPath(Placed.ActorClass), ToString(Context.Attachment), Location.ToString(),
         FormatFixed(Rotation.Pitch, 0), FormatFixed(Rotation.Yaw, 0), FormatFixed(Rotation.Roll, 0),
         Surface != nullptr ? Surface->Name.ToString() : std::string("nothing"),
         Behaviour != nullptr ? fmt::format(" - behaves as {}", ToString(Behaviour->Kind))
                              : std::string(" - no behaviour modelled for it"));
}

void ZorvTrapSystem::BeginCooldown(UWorld& World, FTrapRuntime& Record, std::string_view EffectPath, float EndTime)
{
    ABuildingTrap* Trap = Record.Actor.Get();
    if (Trap == nullptr || Trap->AbilitySystem == nullptr) return;
    UZorvAbilitySystemComponent& Component = *Trap->AbilitySystem;
    const float Now = World.TimeSeconds;
    const std::optional<std::string>& Mode = World.Options[TrapSettings::ArmMode];
    if (Mode && *Mode == "tags")
    {
        if (std::find(Component.MinimalReplicationTags.begin(), Component.MinimalReplicationTags.end(), CooldownTag) ==
            Component.MinimalReplicationTags.end())
            Component.MinimalReplicationTags.emplace_back(CooldownTag);
        Component.bUseMinimalReplicationTags = true;
    }
    else
    {
        if (Record.CooldownEffect) UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(Component, *Record.CooldownEffect);
        Record.CooldownEffect = UZorvAbilitySystemComponent::AddDurationEffect(
                                    Component, UAssetRegistry::GetOrCreate(EffectPath), std::max(EndTime - Now, 0.0f),
                                    Now)
                                    .ReplicationId;
    }
    Record.InCooldown = true;
    Record.CooldownEndsAt = EndTime;
    if (World.NetDriver) World.NetDriver->FlushActorProperties(*Trap);
}

void ZorvTrapSystem::EndCooldown(UWorld& World, FTrapRuntime& Record)
{
    Record.InCooldown = false;
    Record.CooldownEndsAt = 0.0f;
    ABuildingTrap* Trap = Record.Actor.Get();
    UZorvAbilitySystemComponent* Component = Trap != nullptr ? Trap->AbilitySystem : nullptr;
    if (Record.CooldownEffect)
    {
        if (Component != nullptr) UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Component, *Record.CooldownEffect);
        Record.CooldownEffect.reset();
    }
    else if (Component != nullptr)
    {
        auto& Tags = Component->MinimalReplicationTags;
        if (const auto It = std::find(Tags.begin(), Tags.end(), CooldownTag); It != Tags.end()) Tags.erase(It);
    }
    if (Trap != nullptr && World.NetDriver) World.NetDriver->FlushActorProperties(*Trap);
}

} // namespace vorel
