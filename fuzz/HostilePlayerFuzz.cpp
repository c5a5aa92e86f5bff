// Untrusted surface: what one hostile player reports of its own shots, moves
// and side, judged against a second real player of the same match - the shot
// path with the reports' hits aimed at the other player (any handle, any
// number of hits, any trace start and impact, any held weapon), the moves of
// every ServerMove variant and the team change, each handed to the handler
// of a logged-in player whose game mode, game state, connection and pawn are
// real.
//
// The oracle is the second player: the hostile player's input never moves
// it, never changes its team, and lowers its health only with a hit under
// the held weapon's own ability whose impact lies on it, by no more than one
// shot of that weapon can deal. The hostile player's own pawn moves no
// farther per input than the fastest state allows.
//
// Input: one control byte, then the rest.
//   the byte picks the entry (modulo 8): 0 to 5 the ServerMove variants,
//   6 the team change (the rest are the parameter bits, before the input's
//   last set bit), 7 a shot report built from the rest: a byte for the held
//   weapon, a byte for the handle, a byte for the hit count, then per hit a
//   byte for what it names and three signed 16-bit offsets each for the
//   impact (from the second player) and the trace start (from the shooter).
//   Every input moves the world's clock on by a 60th of a second.

#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/GameplayAbilityTargetData.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Core/BitReader.h"
#include "Core/Check.h"
#include "Core/Log.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ShotChecks.h"
#include "Game/Weapons/Shots.h"
#include "Game/Weapons/WeaponStats.h"
#include "Net/IpConnection.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/NetSettings.h"
#include "Physics/HitResult.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/RpcReader.h"
#include "World/MatchWorld.h"
#include "World/Pawn.h"
#include "World/PawnMoveBound.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vorel::fuzz
{
namespace
{

class UHostileFuzzConnection final : public UIpConnection
{
public:
    void LowLevelSend(std::span<const uint8_t>, int64_t, FOutPacketTraits&) override {}
};

constexpr std::array<std::string_view, 6> MoveEntries = {
    "ServerMove", "ServerMoveNoBase", "ServerMoveOld", "ServerMoveDual", "ServerMoveDualNoBase",
    "ServerMoveDualHybridRootMotion"};
constexpr std::array<std::string_view, 3> Weapons = {
    "/Game/Orvane/Items/Weapons/WID_Rifle_Light_Wisp.WID_Rifle_Light_Wisp",
    "/Game/Orvane/Items/Weapons/WID_Shotgun_Pump_T02.WID_Shotgun_Pump_T02", ""};
constexpr float PlayerHealth = 1.0e6f;

struct FHostileRig
{
    FHostileRig()
    {
        FUrl Url;
        Url.Host = "127.0.0.1";
        Url.Port = 0;
        StartMatchWorld(*World,
                        RErederIzuravi({{std::string(NetSettings::ConnectionTimeout.Key()), "0"},
                                        {std::string(NetSettings::InitialConnectTimeout.Key()), "0"},
                                        {"PLAYER_MAX_HEALTH", "1000000"},
                                        {"PLAYER_HEALTH", "1000000"}}),
                        Url, true);
        Hostile = Join(1, "Hostile");
        Other = Join(2, "Other");
        if (Pawn(Hostile) != nullptr) Pawn(Hostile)->SetActorLocation(FVector{0.0f, 0.0f, 200.0f});
        if (Pawn(Other) != nullptr) Pawn(Other)->SetActorLocation(FVector{300.0f, 0.0f, 200.0f});
        if (Other != nullptr && Other->PlayerState.IsValid()) OtherTeam = Other->PlayerState->TeamIndex;
        if (Pawn(Other) != nullptr) OtherPlace = Pawn(Other)->Location;
    }
    APlayerController* Join(uint8_t Index, std::string_view Name)
    {
        auto Connection = std::make_unique<UHostileFuzzConnection>();
        Connection->InitSequence(100, 200);
        Connection->InitBase(*World->NetDriver, nullptr, World->URL, EConnectionState::Open, 1024, 28);
        Connection->RemoteAddr = FIpEndpoint::V4(10, 9, 0, Index, 41000);
        Connection->InitSendBuffer();
        Connection->ClientLoginState = LoginStateLoggingIn;
        Connection->ExpectedClientLoginMsgType = 0;
        UNetConnection& Added = *World->NetDriver->AddClientConnection(std::move(Connection));
        std::string Id = "0000000" + std::to_string(Index) + "000000000000000000000000";
        return World->LoginSyntheticPlayer(Added, FUniqueNetIdRepl(FName("QUAR"), Id), "?Name=" + std::string(Name));
    }
    static APawn* Pawn(APlayerController* Controller) { return Controller != nullptr ? Controller->Pawn.Get() : nullptr; }
    ~FHostileRig() { World->DisposeAsync().get(); }

    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    APlayerController* Hostile = nullptr;
    APlayerController* Other = nullptr;
    uint8_t OtherTeam = 0;
    FVector OtherPlace;
};

FHostileRig* GRig = nullptr;

// Little-endian reads from the rest of the input; zero past its end.
struct FBytes
{
    const uint8_t* Data;
    size_t Size;
    size_t At = 0;
    uint8_t U8() { return At < Size ? Data[At++] : 0; }
    int16_t I16()
    {
        const uint16_t Low = U8();
        return int16_t(Low | uint16_t(U8()) << 8);
    }
};

// The most one report of the held weapon deals to one player.
float MostOneShotDeals(const AZorvWeapon* Weapon, float FlatDamage)
{
    if (Weapon == nullptr) return 0.0f;
    const std::string Name = Weapon->WeaponData != nullptr ? Weapon->WeaponData->Name.ToString() : std::string();
    const FWeaponStats* Stats = ZorvWeaponStats::For(Name);
    float Most = FlatDamage;
    if (Stats != nullptr)
        for (const float Damage : Stats->Damage) Most = std::max(Most, Damage * std::max(Stats->CritMultiplier, 1.0f));
    return Most * float(ZorvShotChecks::PelletsPerShot(*Weapon));
}

void Report(FHostileRig& Rig, FBytes& In)
{
    APawn* Shooter = FHostileRig::Pawn(Rig.Hostile);
    APawn* Victim = FHostileRig::Pawn(Rig.Other);
    APlayerState* State = Rig.Hostile->PlayerState.Get();
    if (Shooter == nullptr || Victim == nullptr || State == nullptr || State->AbilitySystemComponent == nullptr) return;

    const std::string_view Path = Weapons[In.U8() % Weapons.size()];
    if (Path.empty())
        Shooter->UnequipCurrentWeapon();
    else if (Shooter->CurrentWeapon.Get() == nullptr || Shooter->CurrentWeapon->WeaponData == nullptr ||
             UAssetRegistry::PathOf(Shooter->CurrentWeapon->WeaponData).value_or("") != Path)
    {
        FZorvItemEntry Row;
        Row.ItemDefinition = UAssetRegistry::GetOrCreate(Path);
        Row.LoadedAmmo = 1000;
        Shooter->EquipInventoryItem(Row);
    }
    const AZorvWeapon* Weapon = Shooter->CurrentWeapon.Get();

    // The held weapon's grants, a granted spec that is none of them, or any
    // number at all.
    const uint8_t HandleByte = In.U8();
    std::optional<int32_t> Handle;
    const auto& Specs = State->AbilitySystemComponent->ActivatableAbilities.Items;
    switch (HandleByte % 5)
    {
    case 0: Handle = Weapon != nullptr ? Weapon->PrimaryAbilitySpecHandle : -1; break;
    case 1: Handle = Weapon != nullptr ? Weapon->SecondaryAbilitySpecHandle : -1; break;
    case 2: Handle = Weapon != nullptr ? Weapon->ReloadAbilitySpecHandle : -1; break;
    case 3:
        if (!Specs.empty()) Handle = Specs[(HandleByte / 5) % Specs.size()].Handle;
        break;
    default: Handle = int32_t(In.U8()) - 128; break;
    }
    const bool bFiring = Weapon != nullptr && Handle && *Handle != -1 && *Handle != Weapon->ReloadAbilitySpecHandle &&
                         (*Handle == Weapon->PrimaryAbilitySpecHandle || *Handle == Weapon->SecondaryAbilitySpecHandle ||
                          std::find(Weapon->ExtraAbilityHandles.begin(), Weapon->ExtraAbilityHandles.end(), *Handle) !=
                              Weapon->ExtraAbilityHandles.end());

    FGameplayAbilityTargetDataHandle TargetData;
    bool bAnyOnVictim = false;
    const size_t Hits = In.U8() % 16;
    for (size_t Index = 0; Index < Hits; ++Index)
    {
        FHitResult Hit;
        const uint8_t Names = In.U8();
        Hit.Actor = Names % 3 == 0 ? static_cast<UObject*>(Victim) : Names % 3 == 1 ? nullptr : Shooter;
        Hit.bBlockingHit = (Names & 0x80) != 0;
        Hit.ImpactPoint = FVector{Rig.OtherPlace.X + In.I16(), Rig.OtherPlace.Y + In.I16(), Rig.OtherPlace.Z + In.I16()};
        Hit.Location = Hit.ImpactPoint;
        Hit.TraceStart = FVector{Shooter->Location.X + In.I16(), Shooter->Location.Y + In.I16(),
                                 Shooter->Location.Z + In.I16()};
        Hit.TraceEnd = Hit.ImpactPoint;
        if (Hit.Actor == Victim &&
            FVector::DistSquared(Hit.ImpactPoint, Rig.OtherPlace) <=
                ZorvShotChecks::VictimReach * ZorvShotChecks::VictimReach)
            bAnyOnVictim = true;
        FGameplayAbilityTargetData& Entry = TargetData.Data.emplace_back();
        Entry.StructPath = "/Script/GameplayAbilities.GameplayAbilityTargetData_SingleTargetHit";
        Entry.HitResult = Hit;
    }

    UZorvHealthSet* Health = Victim->PlayerState.IsValid() ? Victim->PlayerState->HealthSet : nullptr;
    if (Health == nullptr) return;
    const float Before = Health->Health + Health->Shield;
    ZorvShots::OnShotReported(*State, Handle, &TargetData, "ServerAbilityRPCBatch", nullptr);
    const float Dealt = Before - (Health->Health + Health->Shield);
    VOREL_CHECK(std::isfinite(Dealt), "the other player's health is a number");
    if (!bFiring || !bAnyOnVictim) VOREL_CHECK(Dealt == 0.0f, "only a weapon's hit on the other player damages it");
    VOREL_CHECK(Dealt <= MostOneShotDeals(Weapon, Rig.World->Options.Float("WEAPON_DAMAGE", 20.0f)) + 0.01f,
                "one report deals at most one shot's damage");
}

void Command(FHostileRig& Rig, uint8_t Pick, const uint8_t* Data, size_t Size)
{
    const bool bMove = Pick < MoveEntries.size();
    const FRpcTable& Table = bMove ? NativeRpcHandlers::PawnRpcs() : NativeRpcHandlers::PlayerControllerRpcs();
    const auto Found = Table.find(bMove ? MoveEntries[Pick] : std::string_view("ServerSetTeam"));
    AActor* Receiver = bMove ? static_cast<AActor*>(FHostileRig::Pawn(Rig.Hostile)) : Rig.Hostile;
    if (Found == Table.end() || Receiver == nullptr || Size == 0) return;
    std::vector<uint8_t> Bytes(Data, Data + Size);
    const uint8_t Last = Bytes.back();
    if (Last == 0) return;
    int64_t Bits = int64_t(Bytes.size()) * 8 - 1;
    for (uint8_t Probe = Last; !(Probe & 0x80); Probe <<= 1) --Bits;
    FBitReader Reader(std::span<uint8_t>(Bytes), Bits);
    const FVector Before = FHostileRig::Pawn(Rig.Hostile) != nullptr ? FHostileRig::Pawn(Rig.Hostile)->Location
                                                                      : FVector{};
    try
    {
        const FRpcArgs Args = FRpcReader::ReadParams(Reader, Found->second.Params, nullptr);
        Found->second.Handler(Found->second, *Receiver, Args);
    }
    catch (const std::exception&)
    {
    }
    if (APawn* Pawn = FHostileRig::Pawn(Rig.Hostile); bMove && Pawn != nullptr)
    {
        // No state outruns a vehicle's credit, nor falls faster than the
        // fastest fall.
        constexpr float Slack = 1.5f;
        const FPawnMoveBound::FSpeeds Fastest = FPawnMoveBound::SpeedsFor(0, true);
        const float DX = Pawn->Location.X - Before.X, DY = Pawn->Location.Y - Before.Y;
        const float Margin = FPawnMoveBound::StepMargin + 1.0f;
        const float Horizontal = std::sqrt(DX * DX + DY * DY);
        VOREL_CHECK(Horizontal <= Fastest.Horizontal * Slack * FPawnMoveBound::CreditSeconds + Margin,
                    "a move covers no more ground than a vehicle's credit");
        VOREL_CHECK(Pawn->Location.Z - Before.Z <= 2500.0f * Slack * FPawnMoveBound::CreditSeconds + Margin,
                    "a move climbs no more than a flight's credit");
        VOREL_CHECK(Before.Z - Pawn->Location.Z <=
                        FPawnMoveBound::TerminalFallSpeed * Slack * FPawnMoveBound::CreditSeconds + Margin,
                    "a move drops no more than a fall's credit");
    }
}

} // namespace
} // namespace vorel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorel::Log::SetSilenced(true);
    vorel::fuzz::GRig = new vorel::fuzz::FHostileRig();
    std::atexit([] {
        delete vorel::fuzz::GRig;
        vorel::fuzz::GRig = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace vorel;
    if (Size < 2) return 0;
    fuzz::FHostileRig& Rig = *fuzz::GRig;
    if (Rig.Hostile == nullptr || Rig.Other == nullptr) return 0;
    Rig.World->TimeSeconds += 1.0f / 60.0f;
    const uint8_t Pick = Data[0] % 8;
    if (Pick == 7)
    {
        fuzz::FBytes In{Data + 1, Size - 1};
        fuzz::Report(Rig, In);
    }
    else
        fuzz::Command(Rig, Pick, Data + 1, Size - 1);

    // The other player is the hostile one's to shoot, never to move or to
    // move between teams.
    APawn* Other = fuzz::FHostileRig::Pawn(Rig.Other);
    VOREL_CHECK(Other != nullptr, "the other player keeps its pawn");
    VOREL_CHECK(Other->Location == Rig.OtherPlace, "the other player stays where it is");
    VOREL_CHECK(Rig.Other->PlayerState.IsValid() && Rig.Other->PlayerState->TeamIndex == Rig.OtherTeam,
                "the other player stays in its team");
    if (UZorvHealthSet* Health = Rig.Other->PlayerState->HealthSet)
    {
        Health->Health = fuzz::PlayerHealth;
        Health->Shield = 0.0f;
    }
    return 0;
}
