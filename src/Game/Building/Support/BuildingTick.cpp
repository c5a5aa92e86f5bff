// The building tick, and the entry points by which the rest of the server
// damages, destroys and repairs pieces.

#include "Game/Building/Support/BuildingStructuralSupportSystem.h"

#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Support/BuildingSupportSettings.h"
#include "Game/Gadgets/C4System.h"
#include "Game/Gadgets/Didodezo.h"
#include "Game/Gadgets/ZorvC4.h"
#include "Game/Gadgets/ZorvDidodezoMine.h"
#include "Game/Weapons/ZorvDeployedActor.h"
#include "World/World.h"

#include <algorithm>
#include <chrono>
#include <typeinfo>

namespace vorel
{

namespace
{

std::string_view MaterialName(EBuildingMaterial Material)
{
    switch (Material)
    {
    case EBuildingMaterial::Wood: return "Wood";
    case EBuildingMaterial::Stone: return "Stone";
    case EBuildingMaterial::Metal: return "Metal";
    case EBuildingMaterial::Unknown: break;
    }
    return "Unknown";
}

// Removes the first entry naming the piece.
void RemoveFirst(std::vector<TWeakObjectPtr<ABuildingActor>>& List, const ABuildingActor& Piece)
{
    const TWeakObjectPtr<ABuildingActor> Key(&Piece);
    if (const auto Found = std::find(List.begin(), List.end(), Key); Found != List.end()) List.erase(Found);
}

} // namespace

void BuildingStructuralSupportSystem::Tick(float NowSeconds)
{
    using FClock = std::chrono::steady_clock;
    const FClock::time_point Start = FClock::now();
    const auto ElapsedMs = [Start] {
        return std::chrono::duration<double, std::milli>(FClock::now() - Start).count();
    };
    Now = NowSeconds;
    if (!SeeThroughPieces.empty()) TickPawnOverlaps();

    // The lists hold weak pointers: a piece destroyed another way (an edit,
    // the creative phone) is simply dropped here.
    const int32_t ConstructingCount = int32_t(Constructing.size());
    for (int32_t I = ConstructingCount - 1; I >= 0; --I)
    {
        ABuildingActor* Piece = Constructing[size_t(I)].Get();
        if (Piece == nullptr || !Piece->TickConstruction(NowSeconds)) Constructing.erase(Constructing.begin() + I);
    }
    const double T1 = ElapsedMs();

    const int32_t DamagedCount = int32_t(Damaged.size());
    for (int32_t I = DamagedCount - 1; I >= 0; --I)
    {
        ABuildingActor* Piece = Damaged[size_t(I)].Get();
        if (Piece != nullptr)
        {
            float& End = Piece->DamageFlashEndTime;
            if (End > 0.0f && NowSeconds < End) continue;
            if (End > 0.0f)
            {
                End = 0.0f;
                if (Piece->BuildingAnimation == 2) Piece->BuildingAnimation = 0;
            }
        }
        Damaged.erase(Damaged.begin() + I);
    }
    const double T2 = ElapsedMs();

    const bool bBurst = World->Options[BuildingSupportSettings::CollapseBurst];
    for (int32_t I = int32_t(PendingCollapses.size()) - 1; I >= 0; --I)
    {
        const FBuildingPieceTimer Entry = PendingCollapses[size_t(I)];
        if (NowSeconds < Entry.DueTime) continue;
        PendingCollapses.erase(PendingCollapses.begin() + I);
        Collapsing.erase(Entry.Piece);
        ABuildingActor* Piece = Entry.Piece.Get();
        if (Piece == nullptr || Piece->bActorIsBeingDestroyed) continue;
        if (bBurst) Piece->bInstantDeath = true;
        if (!Piece->MarkDestroyed()) continue;
        RemoveFirst(Constructing, *Piece);
        RemoveFirst(Damaged, *Piece);
        // A piece breaking in a wave leaves at once, dead supports or not.
        Unregister(*Piece);
        DestroyTimers.push_back({Piece, NowSeconds + DestroyDelaySeconds()});
    }

    int32_t Removed = 0;
    for (int32_t J = int32_t(DestroyTimers.size()) - 1; J >= 0; --J)
    {
        const FBuildingPieceTimer Entry = DestroyTimers[size_t(J)];
        if (NowSeconds < Entry.DueTime) continue;
        DestroyTimers.erase(DestroyTimers.begin() + J);
        if (ABuildingActor* Piece = Entry.Piece.Get())
        {
            Piece->Destroy();
            ++Removed;
        }
    }
    const double T3 = ElapsedMs();

    if (SupportDirty && CollapseSuppressed)
    {
        SupportDirty = false;
        RemovedSinceRecheck.clear();
    }
    bool bRecheckRan = false;
    if (SupportDirty)
    {
        // A removal made above is rechecked in this same tick; at world time
        // 0 the recheck waits one tick.
        if (RecheckAt == 0.0f) RecheckAt = std::max(NowSeconds + 0.0f, 0.0001f);
        if (NowSeconds >= RecheckAt)
        {
            SupportDirty = false;
            RecheckAt = 0.0f;
            RecheckSupport();
            bRecheckRan = true;
        }
    }
    ReportIfSlow(ElapsedMs(), ConstructingCount, DamagedCount, Removed, bRecheckRan, T1, T2, T3);
}

void BuildingStructuralSupportSystem::ApplyDamage(ABuildingActor& Piece, int32_t Amount)
{
    if (const AZorvDeployedActor* Deployed = Cast<AZorvDeployedActor>(&Piece); Deployed && Deployed->Indestructible) return;
    // Charges and mines go off instead of taking damage.
    if (typeid(Piece) == typeid(AZorvC4))
    {
        if (Amount > 0) ZorvC4System::OnDamaged(static_cast<AZorvC4&>(Piece));
        return;
    }
    if (typeid(Piece) == typeid(AZorvDidodezoMine))
    {
        if (Amount > 0) ZorvDidodezo::OnDamaged(static_cast<AZorvDidodezoMine&>(Piece));
        return;
    }
    if (Piece.ApplyDamage(Amount))
    {
        Log::Format("BuildingStructuralSupportSystem: {} ({}:{}) destroyed", Piece.Name.ToString(),
                    MaterialName(Piece.Material), int32_t(Piece.BuildingType));
        BeginDestroy(Piece, 0.0f);
        return;
    }
    Piece.OnDamaged(Amount, Now);
    const TWeakObjectPtr<ABuildingActor> Key(&Piece);
    if (std::find(Damaged.begin(), Damaged.end(), Key) == Damaged.end()) Damaged.push_back(Key);
}

void BuildingStructuralSupportSystem::BeginDestroy(ABuildingActor& Piece, float ExtraDelay)
{
    if (!Piece.MarkDestroyed()) return;
    RemoveFirst(Constructing, Piece);
    RemoveFirst(Damaged, Piece);
    // With dead supports the piece holds its neighbours until its actor goes
    // (ABuildingActor::Destroyed unregisters it then).
    if (!World->Options[BuildingSupportSettings::DeadSupports]) Unregister(Piece);
    DestroyTimers.push_back({&Piece, Now + DestroyDelaySeconds() + ExtraDelay});
}

bool BuildingStructuralSupportSystem::BeginRepair(ABuildingActor& Piece, int32_t TargetHealth)
{
    if (!Piece.BeginRepair(TargetHealth, Now)) return false;
    const TWeakObjectPtr<ABuildingActor> Key(&Piece);
    if (std::find(Constructing.begin(), Constructing.end(), Key) == Constructing.end()) Constructing.push_back(Key);
    return true;
}

float BuildingStructuralSupportSystem::DestroyDelaySeconds() const
{
    return World->Options[BuildingSupportSettings::LifespanAfterDeath];
}

} // namespace vorel
