#include "Core/ClassArray.h"
#include "Core/Level.h"
#include "Core/ObjectArena.h"
#include "Core/ObjectGlobals.h"
#include "Core/WeakObjectPtr.h"

#include <gtest/gtest.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorel
{
namespace
{

class UWeakTestActor : public UObject
{
    VOREL_CLASS(UWeakTestActor)
    int Health = 100;
};

struct FWeakTest : testing::Test
{
    FObjectArena Arena;
    ULevel* Level = UObjectGlobals::NewObject<ULevel>(nullptr, GUClassArray::StaticClass<ULevel>(),
                                                      FName(EName::PersistentLevel), EObjectFlags::NoFlags, &Arena);
    UWeakTestActor* Spawn()
    {
        return UObjectGlobals::NewObject<UWeakTestActor>(Level, GUClassArray::StaticClass<UWeakTestActor>());
    }
};

TEST_F(FWeakTest, GoesStaleWhenTheObjectIsDestroyed)
{
    UWeakTestActor* Actor = Spawn();
    TWeakObjectPtr<UWeakTestActor> Weak(Actor);
    TWeakObjectPtr<UObject> AsObject = Weak;
    EXPECT_EQ(Weak.Get(), Actor);
    EXPECT_EQ(Weak->Health, 100);
    EXPECT_TRUE(AsObject.IsValid());
    EXPECT_FALSE(Weak.IsStale());

    ASSERT_TRUE(Arena.MarkForRelease(Actor));
    // Out of every list at once, but the memory lasts until the end of the tick.
    EXPECT_EQ(Weak.Get(), nullptr);
    EXPECT_TRUE(Weak.IsStale());
    EXPECT_FALSE(AsObject);
    EXPECT_EQ(Actor->Health, 100) << "a raw pointer taken during the tick does not dangle";
    EXPECT_FALSE(Arena.MarkForRelease(Actor)) << "once only";

    Arena.ReleasePending();
    EXPECT_EQ(Weak.Get(), nullptr);
}

TEST_F(FWeakTest, MapsKeyedAcrossTicksNeverMatchANewObjectInOldMemory)
{
    // What a connection keeps per actor (its channel, its dormancy) outlives
    // ticks; a destroyed actor's memory may hold the next one.
    std::unordered_map<TWeakObjectPtr<UObject>, int> ChannelOf;
    std::unordered_set<TWeakObjectPtr<UObject>> Dormant;
    for (int Round = 0; Round < 8; ++Round)
    {
        UWeakTestActor* Old = Spawn();
        ChannelOf[TWeakObjectPtr<UObject>(Old)] = Round;
        Dormant.insert(TWeakObjectPtr<UObject>(Old));
        ASSERT_TRUE(Arena.MarkForRelease(Old));
        Arena.ReleasePending();
        UWeakTestActor* New = Spawn();
        EXPECT_FALSE(ChannelOf.contains(TWeakObjectPtr<UObject>(New))) << "round " << Round;
        EXPECT_FALSE(Dormant.contains(TWeakObjectPtr<UObject>(New))) << "round " << Round;
        ChannelOf[TWeakObjectPtr<UObject>(New)] = 100 + Round;
        EXPECT_EQ(ChannelOf.at(TWeakObjectPtr<UObject>(New)), 100 + Round);
    }
}

TEST_F(FWeakTest, AReusedSlotDoesNotRevive)
{
    UWeakTestActor* Old = Spawn();
    const FObjectHandle OldHandle = Old->ObjectHandle();
    TWeakObjectPtr<UWeakTestActor> Weak(Old);
    Arena.MarkForRelease(Old);
    Arena.ReleasePending();

    // Freed slots are taken again first.
    UWeakTestActor* New = Spawn();
    EXPECT_EQ(New->ObjectHandle().Index, OldHandle.Index);
    EXPECT_NE(New->ObjectHandle().Serial, OldHandle.Serial);
    EXPECT_EQ(Weak.Get(), nullptr);
    EXPECT_EQ(TWeakObjectPtr<UWeakTestActor>(New).Get(), New);
    EXPECT_FALSE(Weak == TWeakObjectPtr<UWeakTestActor>(New));
}

TEST_F(FWeakTest, DisposingTheOwnerFreesEverything)
{
    std::vector<TWeakObjectPtr<UWeakTestActor>> Weak;
    (void)GUClassArray::StaticClass<UWeakTestActor>(); // process-wide, made on first use
    const int32_t LiveBefore = FUObjectArray::NumLive();
    {
        FObjectArena World;
        ULevel* WorldLevel = UObjectGlobals::NewObject<ULevel>(nullptr, GUClassArray::StaticClass<ULevel>(),
                                                               FName("Level"), EObjectFlags::NoFlags, &World);
        for (int i = 0; i < 100; ++i)
            Weak.emplace_back(
                UObjectGlobals::NewObject<UWeakTestActor>(WorldLevel, GUClassArray::StaticClass<UWeakTestActor>()));
        UWeakTestActor* Dying = Weak.front().Get();
        World.MarkForRelease(Dying); // pending at disposal: freed too
        EXPECT_EQ(World.Num(), 100u);
        EXPECT_EQ(FUObjectArray::NumLive(), LiveBefore + 100);
    }
    EXPECT_EQ(FUObjectArray::NumLive(), LiveBefore);
    for (const auto& Pointer : Weak) EXPECT_TRUE(Pointer.IsStale());
}

TEST_F(FWeakTest, UnsetAndUnownedPointersAreNull)
{
    TWeakObjectPtr<UWeakTestActor> Empty;
    EXPECT_EQ(Empty.Get(), nullptr);
    EXPECT_FALSE(Empty.IsStale()) << "never set is not stale";
    TWeakObjectPtr<UWeakTestActor> FromNull(nullptr);
    EXPECT_TRUE(FromNull == Empty);

    UWeakTestActor Unowned;
    EXPECT_EQ(TWeakObjectPtr<UWeakTestActor>(&Unowned).Get(), nullptr);

    UWeakTestActor* Actor = Spawn();
    TWeakObjectPtr<UWeakTestActor> Weak = Actor;
    Weak.Reset();
    EXPECT_EQ(Weak.Get(), nullptr);

    FObjectArena Other;
    EXPECT_FALSE(Other.MarkForRelease(Actor)) << "an arena releases only what it owns";
    EXPECT_TRUE(Arena.Owns(Actor));
}

} // namespace
} // namespace vorel
