#include "Game/Items/PickupFlightSystem.h"

#include "Core/Log.h"
#include "Game/Items/ItemSettings.h"
#include "Game/Items/ZorvPickup.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <cmath>

namespace vorel
{

void FPickupFlightState::Initialize()
{
    FlyTime = World->Options[ItemSettings::PickupFlyTime];
}

FVector ZorvPickupFlightSystem::SafeStartDirection(const FVector& Direction)
{
    if (!std::isfinite(Direction.X) || !std::isfinite(Direction.Y) || !std::isfinite(Direction.Z)) return FVector{};
    const double LengthSquared = double{Direction.X} * Direction.X + double{Direction.Y} * Direction.Y +
                                 double{Direction.Z} * Direction.Z;
    if (LengthSquared <= 1.0) return Direction;
    const double Length = std::sqrt(LengthSquared);
    return FVector{static_cast<float>(Direction.X / Length), static_cast<float>(Direction.Y / Length),
                   static_cast<float>(Direction.Z / Length)};
}

void ZorvPickupFlightSystem::Begin(AZorvPickup& Pickup, APawn& Pawn, const FVector& StartDirection,
                                   bool bPlayPickupSound, std::function<void()> OnArrival, float Now)
{
    UWorld* World = Pickup.GetWorld();
    if (World == nullptr) return;
    FPickupFlightState& State = World->GetSubsystem<FPickupFlightState>();
    Pickup.PickupTarget = &Pawn;
    Pickup.ItemOwner = &Pawn;
    Pickup.FlyTime = State.FlyTime;
    Pickup.StartDirection = SafeStartDirection(StartDirection);
    Pickup.bPlayPickupSound = bPlayPickupSound;
    Pickup.TossState = 1;
    Pickup.bPickedUp = true;
    Pickup.FlushNetDormancy();
    State.Flights.push_back(FPickupFlight{&Pickup, &Pawn, std::move(OnArrival), Now + State.FlyTime});
}

void ZorvPickupFlightSystem::Tick(UWorld& World, float Now)
{
    FPickupFlightState& State = World.GetSubsystem<FPickupFlightState>();
    for (size_t Index = State.Flights.size(); Index-- > 0;)
    {
        if (State.Flights[Index].ArriveAt > Now) continue;
        // Out of the list first: a grant may begin new flights.
        FPickupFlight Flight = std::move(State.Flights[Index]);
        State.Flights.erase(State.Flights.begin() + static_cast<std::ptrdiff_t>(Index));
        const APawn* Pawn = Flight.Pawn.Get();
        AZorvPickup* Pickup = Flight.Pickup.Get();
        if (Pawn == nullptr || Pawn->bActorIsBeingDestroyed)
        {
            Log::Line("ZorvPickupFlightSystem: the pawn a pickup was flying to is gone, dropping the grant");
            // The item stays where it lay: back at rest, collectable again,
            // and dormant once the clients have its resting state.
            if (Pickup != nullptr && !Pickup->bActorIsBeingDestroyed)
            {
                Pickup->TossState = 2;
                Pickup->bPickedUp = false;
                Pickup->PickupTarget = nullptr;
                Pickup->ItemOwner = nullptr;
                Pickup->FlushNetDormancy();
                Pickup->NetDormancy = 1;
            }
            continue;
        }
        if (Flight.OnArrival) Flight.OnArrival();
        if (Pickup != nullptr) Pickup->Destroy();
    }
}

} // namespace vorel
