// The creative phone: who may use it, picking up and copying, moving only to
// where the holder may edit, placing and putting back, copies, stamps,
// single moves and deletes, the phone's own end, and the transform's wire
// form.

#include "Game/Creative/CreativePhone.h"

#include "Game/Creative/CreativeWorldTestKit.h"

#include "Core/BitWriter.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/PeerLog.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/PlayerBuilding.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Net/Channels/Bunch.h"
#include "Rpc/NativeRpcHandlers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorel::test
{
namespace
{

constexpr std::string_view WallPath = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C";
constexpr std::string_view PropPath = "/Game/Creative/Props/Crate/B_Prop_Crate.B_Prop_Crate_C";

FTransformParam ParamAt(const FVector& Where, float Yaw = 0.0f)
{
    const auto Q = FCreativeTransform::ToQuat(FRotator{0.0f, Yaw, 0.0f});
    return FTransformParam{{Q[0], Q[1], Q[2], Q[3]}, Where, {1.0f, 1.0f, 1.0f}};
}

class CreativePhone : public FCreativeWorldTest
{
protected:
    void StartEditing()
    {
        FPeerLog::Reset();
        StartWithOwner();
        Owner->bIsCreativeModeEnabled = true;
        Phone = World->SpawnActor<AZorvCreativeMoveTool>(GUClassArray::StaticClass<AZorvCreativeMoveTool>());
        ASSERT_NE(Phone, nullptr);
        Phone->Owner = Owner->Pawn.Get();
    }
    ABuildingActor* Wall(const FVector& At, float Yaw = 0.0f)
    {
        return ZorvPlayerBuilding::PlacePlayerBuilding(*World, *ABuildingActor::ClassForPath(WallPath), At, false, Yaw);
    }
    ABuildingActor* Prop(const FVector& At)
    {
        UClass* Class = GUClassArray::StaticClassForPath<ABuildingActor>(PropPath);
        auto* Piece = World->SpawnActor<ABuildingActor>(Class);
        Piece->SetActorLocation(At);
        Piece->InitializeFromClass(*Class);
        Piece->BuildingType = EZorvBuildingType::None;
        Piece->SetReplicates(true);
        return Piece;
    }
    void Start(std::vector<ABuildingActor*> Actors, bool bCopy = false, const FTransformParam* Drag = nullptr)
    {
        std::vector<FRpcObjectOrPath> Named(Actors.begin(), Actors.end());
        ZorvCreativePhone::StartInteracting(*Phone, &Named, Drag, bCopy);
    }
    void Move(const FTransformParam& To) { ZorvCreativePhone::MoveSelectionSet(*Phone, &To, false); }
    void Place(const FTransformParam& To) { ZorvCreativePhone::PlaceAndClear(*Phone, &To); }
    void SpawnAt(ABuildingActor* Actor, const FTransformParam& To, bool bForPreviewing)
    {
        ZorvCreativePhone::SpawnActorWithTransform(*Phone, {Actor, nullptr}, &To, bForPreviewing);
    }
    bool Registered(const ABuildingActor* Piece) const { return Piece->SupportNode != nullptr; }
    size_t PiecesOnPlot(int32_t Plot)
    {
        size_t Count = 0;
        World->NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
            const auto* Piece = dynamic_cast<const ABuildingActor*>(&Actor);
            if (Piece != nullptr && !Piece->bActorIsBeingDestroyed && Piece->bHasLocation &&
                ZorvCreative::PlotContains(Plot, Piece->Location) && Piece->bPlayerPlaced)
                ++Count;
        });
        return Count;
    }

    AZorvCreativeMoveTool* Phone = nullptr;
};

TEST(CreativePhoneWire, ATransformIsNineFloatsWithAPositiveW)
{
    struct FCase
    {
        FCreativeTransform Transform;
        std::string Hex;
    };
    const FCase Cases[] = {
        {{{0, 0, 0, 1}, {1, 2, 3}, {1, 1, 1}},
         "000000000000000000000000" "0000803F" "00000040" "00004040" "0000803F" "0000803F" "0000803F"},
        // Not normalised and w negative: halved, then all four negated.
        {{{0, 0, 0, -2}, {0, 0, 0}, {2, 2, 2}},
         "000000800000008000000080" "00000000" "00000000" "00000000" "00000040" "00000040" "00000040"},
    };
    for (const FCase& Case : Cases)
    {
        FBitWriter Writer(1024);
        ZorvCreativePhone::WriteTransform(Writer, Case.Transform);
        EXPECT_EQ(Writer.GetNumBits(), 36 * 8);
        EXPECT_EQ(HexOf(Writer.GetData(), Writer.GetNumBytes()), Case.Hex);
    }
}

TEST_F(CreativePhone, OnlyAPlayerInIslandEditingMayUseIt)
{
    StartEditing();
    ABuildingActor* Piece = Wall(OnPlot(0, 0, 256, 0));
    Owner->bIsCreativeModeEnabled = false;
    FLogCapture Log;
    Start({Piece});
    EXPECT_TRUE(Log.Contains("ServerStartInteracting from " + Owner->Name.ToString() +
                             ", who is not on their own island - refused."));
    EXPECT_EQ(Phone->ActiveBehavior, nullptr);
    // Gravity is the phone's own setting: set without the flag.
    const FRpcDef& Gravity = NativeRpcHandlers::WeaponRpcs().at("ServerSetAllowGravity");
    FRpcArgs Args(Gravity.Params.size());
    Args[0] = true;
    Gravity.Handler(Gravity, *Phone, Args);
    EXPECT_TRUE(Phone->bAllowGravityOnPlace);
}

TEST_F(CreativePhone, AStartHoldsAtMostAHundredOwnPiecesOnceEach)
{
    StartEditing();
    std::vector<ABuildingActor*> Named;
    Named.push_back(Prop(OnPlot(1)));
    for (int I = 0; I < 150; ++I) Named.push_back(Prop(OnPlot(0, float(I) * 10.0f, 0.0f, 0.0f)));
    Named.push_back(Named[1]);
    FLogCapture Log;
    Start(Named);
    EXPECT_TRUE(Log.Contains(Named[0]->Name.ToString() + " is not on " + Owner->Name.ToString() + "'s island, skipped."));
    ASSERT_EQ(Phone->Selection.size(), ZorvCreativePhone::MaxHeld);
    EXPECT_EQ(Phone->Selection[0].Actor.Get(), Named[1]);
    EXPECT_EQ(Phone->Selection[99].Actor.Get(), Named[100]);
    EXPECT_EQ(Phone->SelectionFrame, FCreativeTransform::Of(*Named[1])) << "the first actor actually held";
    EXPECT_EQ(Phone->ActiveBehavior, AZorvCreativeMoveTool::MoveObjectsFreely(*Phone));
    EXPECT_EQ(Phone->ActiveBehavior->Name.ToString(), "CreativeInteraction_MoveObjectsFreely");
    EXPECT_TRUE(Log.Contains("picked up 100 piece(s) ["));
    EXPECT_TRUE(Log.Contains(", ...]"));
}

TEST_F(CreativePhone, PathsAreLevelActorsAndAStartOfNothingStaysIdle)
{
    StartEditing();
    std::vector<FRpcObjectOrPath> Named{std::string("/Game/Level.Level:Persistent.Wall_3"), std::monostate{}};
    FLogCapture Log;
    ZorvCreativePhone::StartInteracting(*Phone, &Named, nullptr, false);
    EXPECT_EQ(Log.CountOf("is a level actor (a prefab's or the island's own); only player-built pieces can be held yet."), 1u);
    EXPECT_TRUE(Log.Contains("cannot hold nothing (an actor this server has no id for)."));
    EXPECT_TRUE(Log.Contains("named 2 actor(s), none holdable; DragStart (default)."));
    EXPECT_EQ(Phone->ActiveBehavior, nullptr);
}

TEST_F(CreativePhone, MovesStayOnTheHoldersIslandAndPlacingRegistersThePieces)
{
    StartEditing();
    ABuildingActor* Piece = Wall(OnPlot(0, 0, 256, 0));
    ABuildingActor* Crate = Prop(OnPlot(0, 300, 0, 0));
    Start({Piece, Crate});
    EXPECT_EQ(Phone->ActiveBehavior, AZorvCreativeMoveTool::MoveBuildingsOnGrid(*Phone));
    EXPECT_FALSE(Registered(Piece)) << "held pieces are out of structural support";
    Move(ParamAt(OnPlot(0, 512, 256, 0)));
    EXPECT_EQ(Phone->MovesReceived, 1);
    EXPECT_NEAR(Piece->Location.X, OnPlot(0).X + 512.0f, 0.01f);
    EXPECT_NEAR(Crate->Location.X, OnPlot(0).X + 812.0f, 0.01f);
    const FVector Accepted = Piece->Location;
    // Not a number, a rotation of no length, and the visitor's plot: refused.
    FTransformParam NotANumber = ParamAt(OnPlot(0));
    NotANumber.Translation.X = std::numeric_limits<float>::quiet_NaN();
    FTransformParam NoRotation = ParamAt(OnPlot(0, 1024, 256, 0));
    NoRotation.Rotation = {0, 0, 0, 0};
    for (const FTransformParam& Refused : {NotANumber, NoRotation, ParamAt(OnPlot(1))}) Move(Refused);
    EXPECT_EQ(Phone->MovesReceived, 1);
    EXPECT_EQ(Piece->Location, Accepted);
    // A place onto another plot, or with no scale, places at the last move.
    Place(ParamAt(OnPlot(1)));
    EXPECT_EQ(Piece->Location, Accepted);
    EXPECT_TRUE(Registered(Piece));
    EXPECT_TRUE(Piece->bPlacedByTool);
    EXPECT_EQ(Phone->ActiveBehavior, nullptr);
    EXPECT_TRUE(Phone->Selection.empty());
    Start({Piece});
    FTransformParam Flat = ParamAt(OnPlot(0, 2048, 256, 0));
    Flat.Scale3D = {0, 0, 0};
    ZorvCreativePhone::PlaceAndClear(*Phone, &Flat);
    EXPECT_EQ(Piece->Location, Accepted);
    FLogCapture Log;
    ZorvCreativePhone::PlaceAndClear(*Phone, nullptr);
    EXPECT_FALSE(Log.Contains("places")) << "idle: only the stop message";
}

TEST_F(CreativePhone, ClearingPutsPiecesBackAndANewStartSupersedesTheOld)
{
    StartEditing();
    ABuildingActor* A = Wall(OnPlot(0, 0, 256, 0));
    ABuildingActor* B = Prop(OnPlot(0, 300, 0, 0));
    const FVector AWas = A->Location;
    const FVector BWas = B->Location;
    Start({A, B});
    Move(ParamAt(OnPlot(0, 1024, 256, 0)));
    // B goes to its own spot first: a put-back leaves it there.
    SpawnAt(B, ParamAt(OnPlot(0, -500, 0, 0)), false);
    FLogCapture Log;
    ZorvCreativePhone::ClearMovementMode(*Phone, true);
    EXPECT_EQ(A->Location, AWas);
    EXPECT_NEAR(B->Location.X, OnPlot(0).X - 500.0f, 0.01f);
    EXPECT_TRUE(Log.Contains("interaction ended - cleared (exited True); 2 piece(s) put back."));
    EXPECT_TRUE(Registered(A));

    Start({A});
    Move(ParamAt(OnPlot(0, 1024, 256, 0)));
    Start({B});
    EXPECT_EQ(A->Location, AWas) << "the earlier piece went back";
    EXPECT_TRUE(Log.Contains("superseded by a new start; 1 piece(s) put back."));
    EXPECT_EQ(Phone->Selection.size(), 1u);
    (void)BWas;
}

TEST_F(CreativePhone, ACopyStartHoldsCopiesAndAnnouncesThemLater)
{
    StartEditing();
    ABuildingActor* Source = Prop(OnPlot(0, 300, 0, 0));
    const size_t Before = PiecesOnPlot(0);
    Start({Source}, true);
    ASSERT_EQ(Phone->Selection.size(), 1u);
    ABuildingActor* Copy = Phone->Selection[0].Actor.Get();
    ASSERT_NE(Copy, Source);
    EXPECT_EQ(Copy->Location, Source->Location);
    EXPECT_EQ(PiecesOnPlot(0), Before + 1);
    EXPECT_FLOAT_EQ(Phone->StartSendTime, World->TimeSeconds + 0.3f);
    EXPECT_EQ(World->GetSubsystem<ZorvCreativePhone::FState>().PendingStarts.size(), 1u);
    FLogCapture Log;
    ZorvCreativePhone::ClearMovementMode(*Phone, false);
    EXPECT_TRUE(Log.Contains("1 piece(s) destroyed (unplaced copies)."));
    EXPECT_TRUE(Copy->bActorIsBeingDestroyed);
    ZorvCreativePhone::Tick(*World);
    EXPECT_TRUE(World->GetSubsystem<ZorvCreativePhone::FState>().PendingStarts.empty());

    // Held long enough, the start goes out and the phone leaves the list.
    Start({Source}, true);
    World->TimeSeconds += 0.2f;
    ZorvCreativePhone::Tick(*World);
    EXPECT_EQ(World->GetSubsystem<ZorvCreativePhone::FState>().PendingStarts.size(), 1u);
    World->TimeSeconds = Phone->StartSendTime;
    ZorvCreativePhone::Tick(*World);
    EXPECT_TRUE(World->GetSubsystem<ZorvCreativePhone::FState>().PendingStarts.empty());
    EXPECT_EQ(Phone->StartSendTime, 0.0f);
}

TEST_F(CreativePhone, StampsCopyTheHeldCopiesOncePerSpot)
{
    StartEditing();
    ABuildingActor* Source = Prop(OnPlot(0, 300, 0, 0));
    Start({Source}, true);
    const size_t Held = PiecesOnPlot(0);
    FLogCapture Log;
    ZorvCreativePhone::SpawnSelectedActors(*Phone, false);
    EXPECT_TRUE(Log.Contains("stamped 1 copy(ies) at"));
    EXPECT_TRUE(Log.Contains(" - NONE, so this is still where it was picked up"));
    ZorvCreativePhone::SpawnSelectedActors(*Phone, false);
    EXPECT_EQ(PiecesOnPlot(0), Held + 1) << "the same spot again stamps nothing";
    Move(ParamAt(OnPlot(0, 301.5f, 0, 0)));
    ZorvCreativePhone::SpawnSelectedActors(*Phone, false);
    EXPECT_EQ(PiecesOnPlot(0), Held + 2);
    ZorvCreativePhone::SpawnSelectedActors(*Phone, true);
    EXPECT_EQ(PiecesOnPlot(0), Held + 2) << "a preview changes nothing";
    EXPECT_NE(Phone->ActiveBehavior, nullptr) << "stamping goes on";
}

TEST_F(CreativePhone, SingleMovesCopiesAndThePutDown)
{
    StartEditing();
    ABuildingActor* Piece = Wall(OnPlot(0, 0, 256, 0));
    ABuildingActor* Other = Wall(OnPlot(0, 512, 256, 0));
    FLogCapture Log;
    // A wall where a wall of that type and yaw stands is not copied again; a
    // prop always is.
    SpawnAt(Piece, ParamAt(OnPlot(0, 512, 256, 0)), false);
    EXPECT_TRUE(Log.Contains("a Wall already stands at"));
    ABuildingActor* Crate = Prop(OnPlot(0, 300, 0, 0));
    const size_t Before = PiecesOnPlot(0);
    SpawnAt(Crate, ParamAt(OnPlot(0, 300, 0, 0)), false);
    EXPECT_EQ(PiecesOnPlot(0), Before + 1);
    SpawnAt(Crate, ParamAt(OnPlot(0, 900, 0, 0)), true);
    EXPECT_EQ(PiecesOnPlot(0), Before + 1) << "a preview";
    SpawnAt(Crate, ParamAt(OnPlot(1)), false);
    EXPECT_TRUE(Log.Contains("is not on " + Owner->Name.ToString() + "'s island, refused."));

    // Held in move mode: moved; the last one moved ends the interaction.
    Start({Piece, Other});
    SpawnAt(Piece, ParamAt(OnPlot(0, 0, 1280, 0)), false);
    EXPECT_TRUE(Phone->Selection[0].bPlaced);
    EXPECT_NE(Phone->ActiveBehavior, nullptr);
    SpawnAt(Other, ParamAt(OnPlot(0, 512, 1280, 0)), false);
    EXPECT_TRUE(Log.Contains("interaction ended - moved; 2 piece(s) left at"));
    EXPECT_EQ(Phone->ActiveBehavior, nullptr);
    EXPECT_TRUE(Registered(Piece));

    // The put-down of a move ends it like a place without a target.
    Start({Piece});
    ZorvCreativePhone::SpawnSelectedActors(*Phone, false);
    EXPECT_TRUE(Log.Contains("puts 1 held actor(s) down at"));
    EXPECT_EQ(Phone->ActiveBehavior, nullptr);
}

TEST_F(CreativePhone, DeletesTakeOwnPiecesOutOfTheSelection)
{
    StartEditing();
    ABuildingActor* Piece = Wall(OnPlot(0, 0, 256, 0));
    ABuildingActor* Crate = Prop(OnPlot(0, 300, 0, 0));
    ABuildingActor* Theirs = Prop(OnPlot(1));
    Start({Piece, Crate});
    FLogCapture Log;
    ZorvCreativePhone::DestroyActor(*Phone, {Crate, nullptr});
    EXPECT_TRUE(Crate->bActorIsBeingDestroyed);
    ASSERT_EQ(Phone->Selection.size(), 1u);
    EXPECT_EQ(Phone->Selection[0].Actor.Get(), Piece);
    ZorvCreativePhone::DestroyActor(*Phone, {Theirs, nullptr});
    EXPECT_FALSE(Theirs->bActorIsBeingDestroyed);
    EXPECT_TRUE(Log.Contains("ServerDestroyActor - " + Theirs->Name.ToString() + " is not on"));
    const std::string Path = "/Game/Level.Level:Persistent.Rock";
    ZorvCreativePhone::DestroyActor(*Phone, {nullptr, &Path});
    EXPECT_TRUE(Log.Contains("cannot delete " + Path + " (only player-built pieces yet)."));
}

TEST_F(CreativePhone, ADestroyedPhonePutsItsPiecesBackFirst)
{
    StartEditing();
    ABuildingActor* Piece = Wall(OnPlot(0, 0, 256, 0));
    ABuildingActor* Crate = Prop(OnPlot(0, 300, 0, 0));
    const FVector Was = Piece->Location;
    Start({Piece});
    Move(ParamAt(OnPlot(0, 1024, 256, 0)));
    Phone->Destroy();
    EXPECT_EQ(Piece->Location, Was);
    EXPECT_TRUE(Registered(Piece));
    // In copy mode its copies go.
    Phone = World->SpawnActor<AZorvCreativeMoveTool>(GUClassArray::StaticClass<AZorvCreativeMoveTool>());
    Phone->Owner = Owner->Pawn.Get();
    Start({Crate}, true);
    ABuildingActor* Copy = Phone->Selection[0].Actor.Get();
    Phone->Destroy();
    EXPECT_TRUE(Copy->bActorIsBeingDestroyed);
    EXPECT_FALSE(Crate->bActorIsBeingDestroyed);
}

TEST_F(CreativePhone, GravityDropsNeitherWallsNorAnythingWhenOff)
{
    StartEditing();
    ABuildingActor* Piece = Wall(OnPlot(0, 0, 256, 3000));
    ABuildingActor* Crate = Prop(OnPlot(0, 300, 0, 3000));
    const FVector CrateWas = Crate->Location;
    Start({Piece, Crate});
    ZorvCreativePhone::PlaceAndClear(*Phone, nullptr);
    EXPECT_EQ(Crate->Location, CrateWas) << "drops are off";
    Phone->bAllowGravityOnPlace = true;
    const FVector PieceWas = Piece->Location;
    Start({Piece});
    ZorvCreativePhone::PlaceAndClear(*Phone, nullptr);
    EXPECT_EQ(Piece->Location, PieceWas) << "building pieces never drop";
}

} // namespace
} // namespace vorel::test
