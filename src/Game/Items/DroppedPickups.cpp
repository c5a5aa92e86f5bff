#include "Game/Items/DroppedPickups.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Items/PickupToss.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvPickup.h"
#include "World/ActorSpawnParameters.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <cmath>
#include <numbers>
#include <string>

namespace vorel
{

namespace
{

// The default forward toss, in engine units.
constexpr float DefaultTossRadius = 60.0f;
constexpr float DefaultTossSpeed = 370.0f;

// 8-4-4-4-12 hexadecimal digits.
std::string HyphenatedGuidText(const FGuid& Guid)
{
    std::string Text = Guid.ToString();
    for (const size_t At : {20u, 16u, 12u, 8u}) Text.insert(At, 1, '-');
    return Text;
}

} // namespace

float ZorvDroppedPickups::TossFacingYaw(const APawn& Pawn)
{
    return Pawn.ViewRotation ? Pawn.ViewRotation->Yaw : 0.0f;
}

void ZorvDroppedPickups::SpawnDroppedPickup(APlayerController& Controller, const FZorvItemEntry& Source, int32_t Count,
                                            const FTossOverride& Override, bool bTossedFromContainer)
{
    UWorld* World = Controller.GetWorld();
    if (World == nullptr) return;
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: SpawnDroppedPickup - no pawn to drop from, skipping the world pickup");
        return;
    }
    FActorSpawnParameters Params;
    Params.ObjectFlags = 64;
    auto* Pickup = World->TrySpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>(), Params,
                                                      "NativeRpcHandlers.SpawnDroppedPickup");
    if (Pickup == nullptr) return;
    const float Facing = TossFacingYaw(*Pawn) * std::numbers::pi_v<float> / 180.0f;
    const float Floor = Pawn->Location.Z - FeetOffset;
    FVector Start = Override.Start;
    FVector Velocity = Override.Velocity;
    if (!Override.bPresent)
    {
        Start = FVector{Pawn->Location.X + std::cos(Facing) * DefaultTossRadius,
                        Pawn->Location.Y + std::sin(Facing) * DefaultTossRadius, Pawn->Location.Z + StartHeight};
        Velocity = FVector{std::cos(Facing) * DefaultTossSpeed, std::sin(Facing) * DefaultTossSpeed, 0.0f};
    }
    ZorvPickupToss& Toss = World->GetSubsystem<ZorvPickupToss>();
    if (!Toss.BeginStreamed(*Pickup, Start, Velocity, Floor))
    {
        const FVector Rest = Toss.Settle(Toss.Drop(Start), Velocity, Floor);
        // A settle that gave up leaves the pickup where its toss began.
        const FVector Where = Toss.LastSettled ? Toss.Lift(Rest) : Start;
        Pickup->SetActorLocation(Where);
        Pickup->FinalTossRestLocation = Where;
    }
    Pickup->Role = ENetRole::Authority;
    FZorvItemEntry Row(World->Random);
    Row.ItemDefinition = Source.ItemDefinition;
    Row.Durability = Source.Durability;
    Row.Level = Source.Level;
    Row.LoadedAmmo = Source.LoadedAmmo;
    Row.Count = Count;
    Pickup->PrimaryPickupItemEntry = std::move(Row);
    Pickup->bTossedFromContainer = bTossedFromContainer;
    Pickup->SetReplicates(true);
    Log::FormatFromPeer("NativeRpcHandlers: SpawnDroppedPickup at {} count={} guid={} - waiting for "
                        "ServerReplicateActors to open its channel",
                        Pickup->Location.ToString(), Count, HyphenatedGuidText(Source.ItemGuid));
}


} // namespace vorel
