#pragma once

#include "Core/SubtractiveRandom.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Building/MapProps.h"
#include "Game/Loot/LootTables.h"
#include "Game/Loot/MapPlacements.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vorel
{

class APlayerController;
class AZorvVendingMachine;
class UNetConnection;
class UNetDriver;
class UObject;
class UWorld;

// The map's vending machines. The server's world has no actor for them: once
// per world it rolls which machines exist and what each of their three slots
// offers, then stands a live stand-in at the path each client knows a
// stocked machine by, cycles the shown slot, and dispenses the claimed slot
// a second after a player's claim; machines that are not stocked or were
// used are removed from each client by a destruction record.
class ZorvVendingMachines
{
public:
    static constexpr size_t MachineCount = 59;
    static constexpr std::string_view PlacementsFile = "VendingMachines.txt";
    // Rarity key 0 is no machine; keys 1..5 give rarities 0..4.
    static constexpr std::array<float, 6> RarityWeights{2.0f, 0.0f, 0.0f, 0.75f, 0.7f, 0.3f};
    // The map's machines, read once per process from VendingMachines.txt.
    static std::span<const FMapPlacement> BakedMachines();

    struct FMachine
    {
        ZorvMapProps::FMapProp Prop;
        std::array<std::vector<ZorvLootTables::FLootDrop>, 3> SlotDrops;
        std::array<UObject*, 3> SlotItems{};
        TWeakObjectPtr<APlayerController> Claimer;
        std::vector<TWeakObjectPtr<AZorvVendingMachine>> StandIns;
        std::unordered_set<const UNetConnection*> GoneSentTo;
        int32_t Rarity = -1;
        int32_t ShownSlot = 0;
        float NextAdvanceTime = 0.0f;
        int32_t ClaimedSlot = 0;
        float DispenseTime = -1.0f;
        float DestroyTime = -1.0f;
        float HitUntil = -1.0f;
        bool Rolled = false;
        bool Claimed = false;
        bool Gone = false;

        const std::string& Name() const { return Prop.Name; }
    };

    struct FVendingState : FWorldSubsystem
    {
        // One per baked machine, in table order; held by pointer so that
        // stand-ins keep theirs.
        std::vector<std::unique_ptr<FMachine>> Machines;
        FSubtractiveRandom Random{0};
        float NextScanTime = 0.0f;
        // No machine's dispense, removal, hit or advance falls due before
        // this time: the per-tick walks of every machine (a cold read each)
        // run only from it on. Kept a lower bound by everything that sets
        // one of those times or gives a machine its first stand-in.
        float NextMachineTimer = std::numeric_limits<float>::lowest();
        // The connections that had no path for any machine at the last scan,
        // with the level version they had then: a machine's path for a
        // connection follows only from its level reports, and every change
        // of those moves the version, so until it moves the scan has nothing
        // to do for them.
        struct FQuietConnection
        {
            const UNetConnection* Connection = nullptr;
            uint64_t LevelVisibilityVersion = 0;
            bool operator==(const FQuietConnection&) const = default;
        };
        std::vector<FQuietConnection> QuietConnections;
        bool Stocked = false;

        void Initialize() override;
        // The machines from the given rows (Initialize uses the baked ones).
        void Reset(std::span<const FMapPlacement> Rows);
    };

    static void Tick(UWorld& World, float Now);
    // False when the path names no vending machine (the caller goes on with
    // other kinds of interaction); true otherwise, accepted or refused.
    static bool TryClaim(APlayerController& Claimer, std::string_view Path);
    // A pickaxe hit: the machine at the path shows its next slot at once.
    static void ForceCycle(UWorld* World, std::string_view Path);
    static FMachine* Find(FVendingState& State, std::string_view Path);
    static std::string_view RarityName(int32_t Rarity);

    // The steps of the tick.
    static void Roll(UWorld& World, FVendingState& State, FMachine& Machine);
    static void EnsureStandIn(UWorld& World, UNetDriver& Driver, FMachine& Machine, const std::string& Path, float Now);
    static void SendGone(UWorld& World, FMachine& Machine, UNetConnection& Connection, std::string_view Path);
    static void TickClaims(UWorld& World, FVendingState& State, float Now);
    static void TickCycle(FVendingState& State, float Now);
    static void Advance(FVendingState& State, FMachine& Machine, float Now);
    // The earliest time at which the tick's walks would act on the machine
    // (infinity for none).
    static float NextTimerOf(const FMachine& Machine);
    // Lowers the state's bound to the machine's next time.
    static void WakeFor(FVendingState& State, const FMachine& Machine);
    static void Multicast(UWorld& World, FMachine& Machine, std::string_view RpcName);
};

} // namespace vorel
