// How a row hands its typed handler the receiver and the arguments the
// parameter reader decoded: which receivers a handler is given, what an
// absent argument becomes, and that a handler with a required argument does
// not run without it. The rows here are built as the tables build them and
// are never registered.

#include "TestKit/WorldTestKit.h"

#include "Core/ClassArray.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/ServerRpcRow.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/WorldRpcTables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorel::test
{
namespace
{

// What the handlers below were last given.
struct FSeen
{
    int Calls = 0;
    AActor* Receiver = nullptr;
    std::optional<int32_t> Count;
    bool bFlag = true;
    UObject* Object = nullptr;
    // The object-or-path as it was while the handler ran.
    UObject* TargetObject = nullptr;
    bool bTargetPath = false;
    bool bTargetAbsent = false;
    std::string TargetText;
    std::optional<FVector> Where;
};
FSeen GSeen;

void TakesPawn(APawn& Pawn, std::optional<int32_t> Count)
{
    ++GSeen.Calls;
    GSeen.Receiver = &Pawn;
    GSeen.Count = Count;
}
void TakesMech(AZorvMechVehicle& Mech, bool bFlag)
{
    ++GSeen.Calls;
    GSeen.Receiver = &Mech;
    GSeen.bFlag = bFlag;
}
void TakesController(APlayerController& Controller, UObject* Object, FRpcObjectOrPathRef Target)
{
    ++GSeen.Calls;
    GSeen.Receiver = &Controller;
    GSeen.Object = Object;
    GSeen.TargetObject = Target.Object;
    GSeen.bTargetPath = Target.Path != nullptr;
    GSeen.bTargetAbsent = Target.IsAbsent();
    GSeen.TargetText = Target.ToString();
}
void RequiresLocation(AActor& Actor, const FVector& Where, std::optional<int32_t> Count)
{
    ++GSeen.Calls;
    GSeen.Receiver = &Actor;
    GSeen.Where = Where;
    GSeen.Count = Count;
}

constexpr FRpcParamDef CountParams[] = {RpcParam("Count", ERpcParamKind::Int32)};
constexpr FRpcParamDef FlagParams[] = {RpcParam("bFlag", ERpcParamKind::Bool)};
constexpr FRpcParamDef ObjectParams[] = {RpcParam("Object", ERpcParamKind::Object),
                                         RpcParam("Target", ERpcParamKind::ObjectOrPath)};
constexpr FRpcParamDef LocationParams[] = {RpcParam("Where", ERpcParamKind::Vector),
                                           RpcParam("Count", ERpcParamKind::Int32)};

constexpr FServerRpcRow PawnRow = ServerRpcRow<CountParams, &TakesPawn>(RpcTables::PawnRpcs, "TakesPawn");
constexpr FServerRpcRow MechRow = ServerRpcRow<FlagParams, &TakesMech>(RpcTables::PawnRpcs, "TakesMech");
constexpr FServerRpcRow ControllerRow =
    ServerRpcRow<ObjectParams, &TakesController>(RpcTables::PlayerControllerRpcs, "TakesController");
constexpr FServerRpcRow LocationRow =
    ServerRpcRow<LocationParams, &RequiresLocation>(RpcTables::PlayerControllerRpcs, "RequiresLocation");

std::span<const FServerRpcRow> TestsLateRows()
{
    static constexpr FServerRpcRow Rows[] = {PawnRow};
    return Rows;
}

// Runs the row's handler as the reception does after decoding Values.
void Dispatch(const FServerRpcRow& Row, AActor& Receiver, const std::vector<FRpcArg>& Values)
{
    FRpcDef Def(Row.Name, &Row.Params, Row.Handler);
    Def.Table = Row.Table;
    FRpcArgs Args(Row.Params.size());
    for (size_t Index = 0; Index < Values.size(); ++Index) Args[Index] = Values[Index];
    GSeen = FSeen{};
    Def.Handler(Def, Receiver, Args);
}

TEST(ServerRpcRow, AHandlerIsGivenTheReceiversItsTableAndItsOwnClassAdmit)
{
    auto World = MakeWorldForTest();
    const auto Spawn = [&](auto* Tag) {
        using T = std::remove_pointer_t<decltype(Tag)>;
        return static_cast<AActor*>(World->SpawnActor<T>(GUClassArray::StaticClass<T>()));
    };
    AActor* Pawn = Spawn((APawn*)nullptr);
    AActor* Fiend = Spawn((AZorvRaduriPawn*)nullptr);
    AActor* Mech = Spawn((AZorvMechVehicle*)nullptr);
    AActor* Controller = Spawn((APlayerController*)nullptr);
    struct FCase
    {
        const char* What;
        const FServerRpcRow* Row;
        AActor* Receiver;
        bool bRuns;
    };
    // The pawn's table takes derived pawns, so a handler taking the table's
    // class takes them too; one taking another class takes it exactly.
    for (const FCase& Case : {FCase{"a pawn, to the pawn's", &PawnRow, Pawn, true},
                              FCase{"a fiend pawn, to the pawn's", &PawnRow, Fiend, true},
                              FCase{"the mech, to the pawn's", &PawnRow, Mech, true},
                              FCase{"a controller, to the pawn's", &PawnRow, Controller, false},
                              FCase{"the mech, to the mech's", &MechRow, Mech, true},
                              FCase{"a plain pawn, to the mech's", &MechRow, Pawn, false},
                              FCase{"a controller, to the controller's", &ControllerRow, Controller, true},
                              FCase{"a pawn, to the controller's", &ControllerRow, Pawn, false},
                              FCase{"a pawn, to a handler of any actor", &LocationRow, Pawn, true}})
    {
        Dispatch(*Case.Row, *Case.Receiver, {FVector{1.0f, 2.0f, 3.0f}});
        EXPECT_EQ(GSeen.Calls, Case.bRuns ? 1 : 0) << Case.What;
        EXPECT_EQ(GSeen.Receiver, Case.bRuns ? Case.Receiver : nullptr) << Case.What;
    }
}

TEST(ServerRpcRow, AbsentArgumentsAreNoneFalseOrNullAndARequiredOneKeepsTheHandlerFromRunning)
{
    auto World = MakeWorldForTest();
    auto* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    auto* Mech = World->SpawnActor<AZorvMechVehicle>(GUClassArray::StaticClass<AZorvMechVehicle>());
    auto* Controller = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());

    // An optional value: there, absent, or a value of another type (absent).
    Dispatch(PawnRow, *Pawn, {int32_t(7)});
    EXPECT_EQ(GSeen.Count, 7);
    Dispatch(PawnRow, *Pawn, {});
    EXPECT_EQ(GSeen.Count, std::nullopt);
    Dispatch(PawnRow, *Pawn, {uint8_t(7)});
    EXPECT_EQ(GSeen.Count, std::nullopt);

    // A Bool's bit, false when absent.
    Dispatch(MechRow, *Mech, {true});
    EXPECT_TRUE(GSeen.bFlag);
    Dispatch(MechRow, *Mech, {});
    EXPECT_FALSE(GSeen.bFlag);

    // An object, null when absent; an object-or-path, whichever came.
    Dispatch(ControllerRow, *Controller, {static_cast<UObject*>(Pawn), std::string("/Game/Maps/A.A:PersistentLevel.B")});
    EXPECT_EQ(GSeen.Object, Pawn);
    EXPECT_TRUE(GSeen.bTargetPath);
    EXPECT_EQ(GSeen.TargetObject, nullptr);
    EXPECT_EQ(GSeen.TargetText, "/Game/Maps/A.A:PersistentLevel.B");
    Dispatch(ControllerRow, *Controller, {FRpcArg{}, static_cast<UObject*>(Pawn)});
    EXPECT_EQ(GSeen.Object, nullptr);
    EXPECT_EQ(GSeen.TargetObject, Pawn);
    EXPECT_FALSE(GSeen.bTargetPath);
    Dispatch(ControllerRow, *Controller, {});
    EXPECT_TRUE(GSeen.bTargetAbsent);
    EXPECT_EQ(GSeen.TargetText, "null");

    // A required value: the handler runs only with it.
    Dispatch(LocationRow, *Controller, {FVector{4.0f, 5.0f, 6.0f}, int32_t(2)});
    EXPECT_EQ(GSeen.Calls, 1);
    EXPECT_EQ(GSeen.Where, (FVector{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(GSeen.Count, 2);
    for (const std::vector<FRpcArg>& Values :
         {std::vector<FRpcArg>{}, std::vector<FRpcArg>{FRpcArg{}, int32_t(2)}, std::vector<FRpcArg>{int32_t(3)}})
    {
        Dispatch(LocationRow, *Controller, Values);
        EXPECT_EQ(GSeen.Calls, 0);
    }
}

// Two features claiming one command is a programming error the first lookup
// reports, as is a row registered once the tables stand. In a process of its
// own, whose tables are built here.
constexpr FServerRpcRow ClaimedTwiceRows[] = {NoParamsRow(RpcTables::PlayerControllerRpcs, "ServerSuicide")};

[[noreturn]] void RegisterTwiceThenLate()
{
    const FServerRpcRegistrar Twice{ClaimedTwiceRows};
    try
    {
        NativeRpcHandlers::Tables();
        std::fprintf(stderr, "BUILT\n");
    }
    catch (const std::logic_error& Error)
    {
        std::fprintf(stderr, "%s\n", Error.what());
    }
    try
    {
        const FServerRpcRegistrar Late{TestsLateRows()};
        std::fprintf(stderr, "LATE ACCEPTED\n");
    }
    catch (const std::logic_error& Error)
    {
        std::fprintf(stderr, "%s\n", Error.what());
    }
    std::fflush(stderr);
    std::_Exit(0);
}

TEST(ServerRpcRowDeathTest, ACommandClaimedTwiceAndARowRegisteredLateAreRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RegisterTwiceThenLate(), ::testing::ExitedWithCode(0),
                "NativeRpcHandlers: PlayerControllerRpcs\\.ServerSuicide is registered twice\n"
                "NativeRpcHandlers: rows registered after the tables were built \\(TakesPawn\\)");
}

} // namespace
} // namespace vorel::test
