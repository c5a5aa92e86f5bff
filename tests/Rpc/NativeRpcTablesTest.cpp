#include "TestKit/WorldTestKit.h"

#include "Abilities/GameplayAbilityInstance.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Core/ObjectGlobals.h"
#include "Core/PeerLog.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Game/Items/ZorvWeapon.h"
#include "GameModes/MovementCommands.h"
#include "Rpc/NativeRpcHandlers.h"
#include "World/OrvaneMarkerComponent.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"
#include "World/ZorvControllerComponent_Interaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel::test
{
namespace
{

class FLogLines
{
public:
    FLogLines()
    {
        FPeerLog::Reset();
        Log::SetSink([this](std::string_view Line) { Lines.emplace_back(Line); });
    }
    ~FLogLines() { Log::SetSink(nullptr); }
    std::vector<std::string> Lines;
};

TEST(NativeRpcTablesTest, NineTablesWithTheirEntries)
{
    EXPECT_EQ(NativeRpcHandlers::VerifyRpcTablesLine(NativeRpcHandlers::Tables()),
              "NativeRpcHandlers: all 9 RPC tables built, 99 handlers.");
    const std::vector<std::pair<std::string_view, size_t>> Expected = {
        {"PlayerControllerRpcs", 58}, {"MarkerComponentRpcs", 2},  {"InteractionComponentRpcs", 1},
        {"PawnRpcs", 11},             {"PlayerStateRpcs", 1},      {"WeaponRpcs", 16},
        {"BroadcastRemoteClientInfoRpcs", 1}, {"AbilitySystemComponentRpcs", 7}, {"ThrownAbilityRpcs", 2}};
    ASSERT_EQ(NativeRpcHandlers::Tables().size(), Expected.size());
    for (size_t Index = 0; Index < Expected.size(); ++Index)
    {
        EXPECT_EQ(NativeRpcHandlers::Tables()[Index].Name, Expected[Index].first);
        EXPECT_EQ(NativeRpcHandlers::Tables()[Index].Table->size(), Expected[Index].second) << Expected[Index].first;
    }
    for (const FNamedRpcTable& Named : NativeRpcHandlers::Tables())
        for (const auto& [Key, Def] : *Named.Table)
        {
            EXPECT_EQ(Key, Def.Name);
            EXPECT_NE(Def.Handler, nullptr) << Key;
        }
}

TEST(NativeRpcTablesTest, AnEmptiedTableIsNamed)
{
    const FRpcTable Empty;
    std::vector<FNamedRpcTable> List(NativeRpcHandlers::Tables().begin(), NativeRpcHandlers::Tables().end());
    List[3].Table = &Empty;
    EXPECT_EQ(NativeRpcHandlers::VerifyRpcTablesLine(List),
              "NativeRpcHandlers: PawnRpcs built EMPTY - check declaration order.");
}

TEST(NativeRpcTablesTest, EntriesCarryTheirListsAndFlags)
{
    const FRpcTable& Pawn = NativeRpcHandlers::PawnRpcs();
    EXPECT_EQ(Pawn.at("ServerMoveDual").Params.data(), Pawn.at("ServerMoveDualHybridRootMotion").Params.data());
    EXPECT_EQ(Pawn.at("ServerMoveDual").Params.size(), 13u);
    EXPECT_FALSE(Pawn.contains("servermove"));
    EXPECT_TRUE(Pawn.at("ServerSendZiplineState").CheckConsumed);
    EXPECT_TRUE(Pawn.at("ServerSendZiplineState").DumpPayload);
    const FRpcDef& Remove = NativeRpcHandlers::MarkerComponentRpcs().at("ServerRemoveMapMarker");
    ASSERT_EQ(Remove.Params.size(), 2u);
    EXPECT_EQ(Remove.Params[1].Kind, ERpcParamKind::Enum);
    EXPECT_EQ(Remove.Params[1].EnumBits, 1);
    const FRpcDef& Target = NativeRpcHandlers::AbilitySystemComponentRpcs().at("ServerSetReplicatedTargetData");
    EXPECT_FALSE(Target.Params[2].Optional);
    EXPECT_TRUE(Target.Params[3].Optional);
    EXPECT_TRUE(Target.Params[4].Optional);
    EXPECT_TRUE(NativeRpcHandlers::ThrownAbilityRpcs().contains("Spawn Server Projectile Involuntary"));
    const FRpcDef& Possession = NativeRpcHandlers::PlayerControllerRpcs().at("ServerCheckClientPossession");
    EXPECT_TRUE(Possession.Params.empty());
    EXPECT_EQ(Possession.Params.data(), NativeRpcHandlers::EmptyParams().data());
}

TEST(NativeRpcTablesTest, ANullParameterListIsRefused)
{
    try
    {
        FRpcDef("ServerLate", nullptr, nullptr);
        ADD_FAILURE();
    }
    catch (const std::invalid_argument& Error)
    {
        EXPECT_NE(std::string(Error.what()).find("FRpcDef 'ServerLate' was given a null parameter list"),
                  std::string::npos);
    }
    EXPECT_THROW(ZorvServerMove::Move("ServerMove", nullptr), std::invalid_argument);
}

TEST(NativeRpcTablesTest, TablesByExactOrDerivedClass)
{
    auto World = MakeWorldForTest();
    const auto Spawn = [&](auto* Tag) {
        using T = std::remove_pointer_t<decltype(Tag)>;
        return World->SpawnActor<T>(GUClassArray::StaticClass<T>());
    };
    EXPECT_EQ(NativeRpcHandlers::Get(Spawn((APlayerController*)nullptr)), &NativeRpcHandlers::PlayerControllerRpcs());
    EXPECT_EQ(NativeRpcHandlers::Get(Spawn((APawn*)nullptr)), &NativeRpcHandlers::PawnRpcs());
    EXPECT_EQ(NativeRpcHandlers::Get(Spawn((AZorvRaduriPawn*)nullptr)), &NativeRpcHandlers::PawnRpcs());
    EXPECT_EQ(NativeRpcHandlers::Get(Spawn((AZorvWeapon*)nullptr)), &NativeRpcHandlers::WeaponRpcs());
    EXPECT_EQ(NativeRpcHandlers::Get(Spawn((AZorvCreativeMoveTool*)nullptr)), &NativeRpcHandlers::WeaponRpcs());
    EXPECT_EQ(NativeRpcHandlers::Get(Spawn((APlayerState*)nullptr)), &NativeRpcHandlers::PlayerStateRpcs());
    EXPECT_EQ(NativeRpcHandlers::Get(Spawn((AZorvBroadcastRemoteClientInfo*)nullptr)),
              &NativeRpcHandlers::BroadcastRemoteClientInfoRpcs());
    EXPECT_EQ(NativeRpcHandlers::Get(Spawn((AActor*)nullptr)), nullptr);
    EXPECT_EQ(NativeRpcHandlers::Get(nullptr), nullptr);

    auto* Controller = Spawn((APlayerController*)nullptr);
    Controller->CreateInteractionComponent();
    EXPECT_EQ(NativeRpcHandlers::GetForSubObject(Controller->ResolveNamedSubObject("InteractionComp")),
              &NativeRpcHandlers::InteractionComponentRpcs());
    EXPECT_EQ(NativeRpcHandlers::GetForSubObject(Controller->ResolveNamedSubObject("MarkerComponent")),
              &NativeRpcHandlers::MarkerComponentRpcs());
    auto* Component = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
        Controller, GUClassArray::StaticClass<UZorvAbilitySystemComponent>(), FName("AbilitySystemComponent"));
    EXPECT_EQ(NativeRpcHandlers::GetForSubObject(Component), &NativeRpcHandlers::AbilitySystemComponentRpcs());
    auto* Instance = UObjectGlobals::NewObject<UGameplayAbilityInstance>(
        Controller, GUClassArray::StaticClass<UGameplayAbilityInstance>(), FName("Ability"));
    EXPECT_EQ(NativeRpcHandlers::GetForSubObject(Instance), &NativeRpcHandlers::ThrownAbilityRpcs());
    EXPECT_EQ(NativeRpcHandlers::GetForSubObject(Controller), nullptr);
    EXPECT_EQ(NativeRpcHandlers::GetForSubObject(nullptr), nullptr);
}

bool GControllerHandlerRan = false;
void ControllerHandler(APlayerController&) { GControllerHandlerRan = true; }

TEST(NativeRpcTablesTest, TheParameterlessWrapper)
{
    auto World = MakeWorldForTest();
    auto* Controller = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
    auto* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    const FRpcDef& Possession = NativeRpcHandlers::PlayerControllerRpcs().at("ServerCheckClientPossession");
    const bool bVerbose = NetDebugLog::VerboseEnabled();
    for (const bool bOn : {false, true})
    {
        NetDebugLog::SetVerboseEnabled(bOn);
        FLogLines Log;
        Possession.Handler(Possession, *Controller, FRpcArgs());
        if (bOn)
            EXPECT_EQ(Log.Lines, (std::vector<std::string>{"NativeRpcHandlers: ServerCheckClientPossession on " +
                                                           Controller->Name.ToString()}));
        else
            EXPECT_TRUE(Log.Lines.empty());
    }
    NetDebugLog::SetVerboseEnabled(bVerbose);

    const FRpcDef Wrapped = NativeRpcHandlers::NoParams("ServerSomething", &ControllerHandler);
    GControllerHandlerRan = false;
    Wrapped.Handler(Wrapped, *Pawn, FRpcArgs());
    EXPECT_FALSE(GControllerHandlerRan);
    Wrapped.Handler(Wrapped, *Controller, FRpcArgs());
    EXPECT_TRUE(GControllerHandlerRan);
}

TEST(NativeRpcTablesTest, LootSeed)
{
    struct FCase
    {
        std::optional<std::string> Text;
        int32_t Seed;
    };
    for (const FCase& Case : {FCase{" 42 ", 42}, FCase{"-7", -7}, FCase{"letters", 20191001}, FCase{std::nullopt, 20191001}})
    {
        auto World = Case.Text ? MakeWorldForTest({{"LOOT_SEED", *Case.Text}}) : MakeWorldForTest();
        auto& State = World->GetSubsystem<NativeRpcHandlers::FRpcHandlerState>();
        EXPECT_EQ(State.Seed, Case.Seed) << Case.Text.value_or("(unset)");
        FSubtractiveRandom Same(Case.Seed);
        EXPECT_EQ(State.Random.Next(), Same.Next());
    }
}

} // namespace
} // namespace vorel::test
