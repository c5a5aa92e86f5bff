#pragma once

// A match world with players for the trap tests: traps placed as creative
// data or with a held trap tool, and the trap tick run at a chosen time.

#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/MatchTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/PeerLog.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

namespace vorel::test
{

class TrapWorld : public ::testing::Test
{
protected:
    using TS = ZorvTrapSystem;
    using A = EBuildingAttachmentType;

    void Start(const std::vector<FSettingPair>& Settings = {}, int32_t PlayerCount = 1)
    {
        Players.clear();
        World = MakeMatchTestWorld(Settings);
        for (int32_t Index = 0; Index < PlayerCount; ++Index)
        {
            APlayerController* Player = AddMatchPlayer(*World, uint32_t(Index));
            ASSERT_NE(Player, nullptr);
            ASSERT_NE(Player->Pawn.Get(), nullptr);
            // Far apart and each on a team of its own.
            Player->Pawn->SetActorLocation(FVector{float(Index) * 10000.0f, 50000.0f, 0.0f});
            Player->PlayerState->TeamIndex = uint8_t(10 + Index);
            Players.push_back(Player);
        }
        FPeerLog::Reset();
    }
    APawn& PawnOf(size_t Index) { return *Players[Index]->Pawn; }
    APlayerState& StateOf(size_t Index) { return *Players[Index]->PlayerState; }
    TS::FState& State() { return World->GetSubsystem<TS::FState>(); }

    // A creative-data placement of the item's (plain) definition.
    ABuildingTrap* Level(std::string_view Item, const FVector& At, float Yaw = 0.0f, APlayerState* Placer = nullptr,
                         ABuildingActor* Surface = nullptr)
    {
        const FTrapDef* Def = ZorvTraps::ForPath(Item);
        EXPECT_NE(Def, nullptr) << Item;
        ABuildingTrap* Placed = nullptr;
        EXPECT_TRUE(TS::PlaceLevelTrap(*World, Placer, Def->ActorClass, At, FRotator{0.0f, Yaw, 0.0f}, Surface, Placed));
        return Placed;
    }
    TS::FTrapRuntime* RecordOf(const ABuildingTrap* Trap)
    {
        for (auto& Record : State().Traps)
            if (Record->Actor.Get() == Trap) return Record.get();
        return nullptr;
    }
    // The held trap tool for the item.
    AZorvWeapon& Hold(size_t Player, std::string_view Item)
    {
        const FTrapDef* Def = ZorvTraps::ForPath(Item);
        EXPECT_NE(Def, nullptr) << Item;
        FZorvItemEntry Entry;
        Entry.ItemDefinition = UAssetRegistry::GetOrCreate(Def->ItemPath);
        PawnOf(Player).EquipInventoryItem(Entry);
        return *PawnOf(Player).CurrentWeapon;
    }
    void TickAt(float Now)
    {
        World->TimeSeconds = Now;
        TS::Tick(*World, Now);
    }
    void SetTime(float Now) { World->TimeSeconds = Now; }

    FQuietLog Quiet;
    std::unique_ptr<UWorld> World;
    std::vector<APlayerController*> Players;
};

} // namespace vorel::test
