#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/Level.h"
#include "Core/Log.h"
#include "Core/ObjectGlobals.h"
#include "Net/IpNetDriver.h"
#include "Net/IpNetDriver.h"
#include "World/Actor.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

using namespace vorel;
using namespace vorel::test;

namespace
{

// Counts its destructions, so a test sees when its memory goes.
class ASpawnTestCountedActor : public AActor
{
    VOREL_CLASS(ASpawnTestCountedActor)
    static inline int Freed = 0;
    ~ASpawnTestCountedActor() override { ++Freed; }
};

// Cannot be made: its server class has no constructor.
class ASpawnTestAbstractActor : public AActor
{
    VOREL_CLASS(ASpawnTestAbstractActor)
    virtual void MustOverride() = 0;
};

UClass* SpawnTestActorClass() { return GUClassArray::StaticClass<AActor>(); }

TEST(SpawnActor, LevelIsTheOverrideElseTheOwnersElseTheCurrent)
{
    auto World = MakeWorldForTest();
    ULevel* Streamed = UObjectGlobals::NewObject<ULevel>(nullptr, GUClassArray::StaticClass<ULevel>(), FName("Streamed"),
                                                        EObjectFlags::NoFlags, World->ObjectArena());
    Streamed->OwningWorld = World.get();
    World->Levels.push_back(Streamed);

    FActorSpawnParameters InStreamed;
    InStreamed.OverrideLevel = Streamed;
    AActor* Owner = World->SpawnActor(SpawnTestActorClass(), InStreamed);
    EXPECT_EQ(Owner->GetLevel(), Streamed);

    FActorSpawnParameters Owned;
    Owned.Owner = Owner;
    AActor* Child = World->SpawnActor(SpawnTestActorClass(), Owned);
    EXPECT_EQ(Child->GetLevel(), Streamed);
    EXPECT_EQ(Child->Owner.Get(), Owner);

    AActor* Plain = World->SpawnActor(SpawnTestActorClass());
    EXPECT_EQ(Plain->GetLevel(), World->CurrentLevel);
    EXPECT_EQ(Plain->GetWorld(), World.get());
    EXPECT_EQ(World->SpawnActor(nullptr), nullptr);
}

TEST(SpawnActor, CollisionMethodsAndNoFail)
{
    using EMethod = ESpawnActorCollisionHandlingMethod;
    auto World = MakeWorldForTest();
    struct FCase
    {
        EMethod Override;
        bool bNoFail;
        EMethod Stored; // Undefined: refused
    };
    const FCase Cases[] = {
        {EMethod::Undefined, false, EMethod::Undefined},
        {EMethod::AlwaysSpawn, false, EMethod::AlwaysSpawn},
        {EMethod::AdjustIfPossibleButAlwaysSpawn, false, EMethod::AdjustIfPossibleButAlwaysSpawn},
        {EMethod::AdjustIfPossibleButDontSpawnIfColliding, false, EMethod::AdjustIfPossibleButDontSpawnIfColliding},
        {EMethod::AdjustIfPossibleButDontSpawnIfColliding, true, EMethod::AdjustIfPossibleButAlwaysSpawn},
        {EMethod::DontSpawnIfColliding, true, EMethod::AlwaysSpawn},
    };
    for (const FCase& Case : Cases)
    {
        FActorSpawnParameters Params;
        Params.SpawnCollisionHandlingOverride = Case.Override;
        Params.bNoFail = Case.bNoFail;
        AActor* Actor = World->SpawnActor(SpawnTestActorClass(), Params);
        ASSERT_NE(Actor, nullptr);
        EXPECT_EQ(Actor->SpawnCollisionHandlingMethod, Case.Stored) << static_cast<int>(Case.Override);
    }
    FActorSpawnParameters Refused;
    Refused.SpawnCollisionHandlingOverride = EMethod::DontSpawnIfColliding;
    EXPECT_THROW(World->SpawnActor(SpawnTestActorClass(), Refused), std::logic_error);
}

TEST(SpawnActor, InstigatorOnlyWhenAPawnAndFlagsAndName)
{
    auto World = MakeWorldForTest();
    APawn* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    AActor* NotAPawn = World->SpawnActor(SpawnTestActorClass());

    FActorSpawnParameters ByPawn;
    ByPawn.Instigator = Pawn;
    ByPawn.Name = FName("Rocket_3");
    ByPawn.ObjectFlags = 0x40;
    AActor* Rocket = World->SpawnActor(SpawnTestActorClass(), ByPawn);
    EXPECT_EQ(Rocket->Instigator.Get(), Pawn);
    EXPECT_EQ(Rocket->Name, FName("Rocket_3"));
    EXPECT_TRUE(Rocket->HasAnyFlags(EObjectFlags::Transient));

    FActorSpawnParameters ByActor;
    ByActor.Instigator = NotAPawn;
    EXPECT_EQ(World->SpawnActor(SpawnTestActorClass(), ByActor)->Instigator.Get(), nullptr);

    EXPECT_THROW(World->SpawnActor<APawn>(SpawnTestActorClass()), std::bad_cast);
}

TEST(SpawnActor, AnUnnamedSpawnFromACustomTemplateIsRefused)
{
    auto World = MakeWorldForTest();
    AActor* Template = World->SpawnActor(SpawnTestActorClass());
    FActorSpawnParameters Params;
    Params.Template = Template;
    EXPECT_THROW(World->SpawnActor(SpawnTestActorClass(), Params), std::logic_error);
    Params.Name = FName("FromTemplate");
    EXPECT_NE(World->SpawnActor(SpawnTestActorClass(), Params), nullptr);
}

TEST(SpawnActor, OnlyAListeningWorldAddsToTheNetworkSetAndTheEpochMovesForNewMembers)
{
    auto Quiet = MakeWorldForTest();
    EXPECT_NE(Quiet->SpawnActor(SpawnTestActorClass()), nullptr);

    auto World = MakeWorldForTest();
    World->InitializeActorsForPlay(LoopbackUrlForTest(), true);
    ASSERT_TRUE(World->Listen());
    const int32_t Before = World->NetDriver->RelevancyEpoch.Current();
    AActor* Actor = World->SpawnActor(SpawnTestActorClass());
    EXPECT_TRUE(World->NetDriver->GetNetworkObjects().Contains(Actor));
    EXPECT_EQ(World->NetDriver->RelevancyEpoch.Current(), Before + 1);
    World->AddNetworkActor(Actor);
    EXPECT_EQ(World->NetDriver->RelevancyEpoch.Current(), Before + 1);

    // An actor of a level the world does not list never replicates.
    ULevel* Foreign = UObjectGlobals::NewObject<ULevel>(nullptr, GUClassArray::StaticClass<ULevel>(), FName("Foreign"),
                                                       EObjectFlags::NoFlags, World->ObjectArena());
    FActorSpawnParameters InForeign;
    InForeign.OverrideLevel = Foreign;
    AActor* Outside = World->SpawnActor(SpawnTestActorClass(), InForeign);
    EXPECT_FALSE(World->NetDriver->GetNetworkObjects().Contains(Outside));
    World->DisposeAsync().get();
}

TEST(SpawnActor, AFailedSpawnIsLoggedAndTheWorldGoesOn)
{
    auto World = MakeWorldForTest();
    FLogCapture Capture;
    EXPECT_EQ(World->TrySpawnActor(GUClassArray::StaticClass<ASpawnTestAbstractActor>(), {}, "SpawnTest"), nullptr);
    FActorSpawnParameters Refused;
    Refused.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::DontSpawnIfColliding;
    EXPECT_EQ(World->TrySpawnActor(SpawnTestActorClass(), Refused, "SpawnTest"), nullptr);
    EXPECT_EQ(Capture.CountOf("SpawnTest: spawning "), 2u);
    EXPECT_TRUE(Capture.Contains("Failed to create object."));
    World->Tick(0.1f);
    EXPECT_NE(World->SpawnActor(SpawnTestActorClass()), nullptr);
}

TEST(ActorLifetime, DestroyedActorLeavesAtOnceAndIsFreedAtTheEndOfTheTick)
{
    auto World = MakeWorldForTest();
    World->InitializeActorsForPlay(LoopbackUrlForTest(), true);
    ASSERT_TRUE(World->Listen());
    auto* Actor = World->SpawnActor<ASpawnTestCountedActor>(GUClassArray::StaticClass<ASpawnTestCountedActor>());
    const TWeakObjectPtr<AActor> Weak(Actor);
    const int FreedBefore = ASpawnTestCountedActor::Freed;

    World->Tick(0.1f);
    EXPECT_EQ(Weak.Get(), Actor); // kept across a tick while alive
    // Counted after the first tick, which lays out the warmup pickups.
    const size_t LiveBefore = World->NumLiveObjects();

    Actor->Destroy();
    Actor->Destroy(); // once only
    EXPECT_TRUE(Actor->bActorIsBeingDestroyed); // the pointer still holds within the tick
    EXPECT_EQ(Weak.Get(), nullptr);
    EXPECT_TRUE(Weak.IsStale());
    EXPECT_FALSE(World->NetDriver->GetNetworkObjects().Contains(Actor));
    EXPECT_EQ(std::count(World->CurrentLevel->Actors.begin(), World->CurrentLevel->Actors.end(), Actor), 0);
    EXPECT_EQ(World->NumLiveObjects(), LiveBefore - 1);
    EXPECT_EQ(ASpawnTestCountedActor::Freed, FreedBefore);

    World->Tick(0.1f);
    EXPECT_EQ(ASpawnTestCountedActor::Freed, FreedBefore + 1);
    World->DisposeAsync().get();
}

TEST(ActorLifetime, DisposalFreesEveryActorAndItsSubObjects)
{
    auto World = MakeWorldForTest();
    const int FreedBefore = ASpawnTestCountedActor::Freed;
    for (int Index = 0; Index < 5; ++Index)
        World->SpawnActor(GUClassArray::StaticClass<ASpawnTestCountedActor>());
    auto* Controller = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
    Controller->CreateInteractionComponent();
    const TWeakObjectPtr<UObject> Component(Controller->ResolveNamedSubObject("InteractionComp"));
    ASSERT_TRUE(Component.IsValid());
    World->DisposeAsync().get();
    EXPECT_EQ(ASpawnTestCountedActor::Freed, FreedBefore + 5);
    EXPECT_FALSE(Component.IsValid());
}

} // namespace
