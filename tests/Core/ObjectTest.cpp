#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/Level.h"
#include "Core/Object.h"
#include "Core/ObjectArena.h"
#include "Core/ObjectGlobals.h"
#include "Core/Package.h"
#include "Core/PackageRegistry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vorel
{
namespace
{

class UObjectTestActor : public UObject
{
    VOREL_CLASS(UObjectTestActor)
};

class UObjectTestComponent : public UObject
{
    VOREL_CLASS(UObjectTestComponent)
};

class UObjectTestAbstract : public UObject
{
    VOREL_CLASS(UObjectTestAbstract)
    virtual void Pure() = 0;
};

class UObjectTestPackageKind : public UPackage
{
    VOREL_CLASS(UObjectTestPackageKind)
};

// The dotted path of an object, outermost first.
std::string PathOf(const UObject* Object)
{
    std::vector<std::string> Names;
    for (; Object != nullptr; Object = Object->Outer) Names.push_back(Object->Name.ToString());
    std::string Path;
    for (auto It = Names.rbegin(); It != Names.rend(); ++It) Path += (Path.empty() ? "" : ".") + *It;
    return Path;
}

// A stand-in for the world: an arena that owns a persistent level.
struct FTestWorld
{
    FObjectArena Arena;
    ULevel* Level = UObjectGlobals::NewObject<ULevel>(nullptr, GUClassArray::StaticClass<ULevel>(),
                                                      FName(EName::PersistentLevel), EObjectFlags::NoFlags, &Arena);
};

TEST(Object, OuterChain)
{
    FTestWorld World;
    UObject* Actor = UObjectGlobals::NewObject(World.Level, GUClassArray::StaticClass<UObjectTestActor>(), FName("Wall_3"));
    UObject* Component =
        UObjectGlobals::NewObject(Actor, GUClassArray::StaticClass<UObjectTestComponent>(), FName("Mesh"));

    EXPECT_EQ(Component->Outer, Actor);
    EXPECT_EQ(Actor->Outer, World.Level);
    EXPECT_EQ(Component->GetOutermost(), World.Level);
    EXPECT_EQ(World.Level->GetOutermost(), World.Level) << "an object without outer is its own outermost";
    EXPECT_EQ(PathOf(Component), "PersistentLevel.Wall_3.Mesh");

    EXPECT_EQ(Component->GetTypedOuter<ULevel>(), World.Level);
    EXPECT_EQ(Component->GetTypedOuter<UObjectTestActor>(), Actor);
    EXPECT_EQ(Actor->GetTypedOuter<UObjectTestActor>(), nullptr) << "never the object itself";
    EXPECT_EQ(World.Level->GetTypedOuter<ULevel>(), nullptr);
    EXPECT_EQ(Component->GetTypedOuter(nullptr), nullptr);

    // The nearest match wins.
    ULevel* Inner = UObjectGlobals::NewObject<ULevel>(Actor, GUClassArray::StaticClass<ULevel>(), FName("Sub"));
    UObject* Deep = UObjectGlobals::NewObject(Inner, GUClassArray::StaticClass<UObjectTestComponent>());
    EXPECT_EQ(Deep->GetTypedOuter<ULevel>(), Inner);
    EXPECT_EQ(Deep->OwningArena(), &World.Arena) << "objects belong to the owner of their outer";
}

TEST(Object, StableNamesForNetworking)
{
    FTestWorld World;
    UClass* ActorClass = GUClassArray::StaticClass<UObjectTestActor>();

    struct FCase
    {
        EObjectFlags Flags;
        bool bStable;
    };
    const FCase Cases[] = {
        {EObjectFlags::NoFlags, false},          {EObjectFlags::Public, false},
        {EObjectFlags::Transient, false},        {EObjectFlags::ClassDefaultObject, true},
        {EObjectFlags::ArchetypeObject, true},   {EObjectFlags::DefaultSubObject, true},
        {EObjectFlags::WasLoaded, true},         {EObjectFlags::DefaultObject, true},
        {EObjectFlags::LoadedFromPath, true},
    };
    for (const FCase& Case : Cases)
    {
        UObject* Object = UObjectGlobals::NewObject(World.Level, ActorClass, FName(), Case.Flags);
        EXPECT_EQ(Object->IsNameStableForNetworking(), Case.bStable) << static_cast<uint32_t>(Case.Flags);
    }

    // Exactly a package or a class, not a kind of one.
    UPackage* Package = UPackageRegistry::GetOrCreate("/Game/ObjectTest/Stable");
    EXPECT_TRUE(Package->IsNameStableForNetworking());
    EXPECT_TRUE(GUClassArray::StaticClass<UObjectTestActor>()->IsNameStableForNetworking());
    UObjectTestPackageKind Derived;
    EXPECT_FALSE(Derived.IsNameStableForNetworking());

    // One unstable object anywhere on the chain makes the full name unstable.
    UObject* Loaded = UObjectGlobals::NewObject(World.Level, ActorClass, FName(), EObjectFlags::WasLoaded);
    UObject* Sub = UObjectGlobals::NewObject(Loaded, ActorClass, FName(), EObjectFlags::DefaultSubObject);
    EXPECT_TRUE(Sub->IsNameStableForNetworking());
    EXPECT_FALSE(Sub->IsFullNameStableForNetworking()) << "the level has no stable bits";
    EXPECT_FALSE(Sub->IsSupportedForNetworking());

    UObject* UnderPackage = UObjectGlobals::NewObject(Package, ActorClass, FName("Thing"), EObjectFlags::WasLoaded,
                                                      &World.Arena);
    EXPECT_TRUE(UnderPackage->IsFullNameStableForNetworking());
    EXPECT_TRUE(UnderPackage->IsSupportedForNetworking());
}

TEST(Object, UniqueNames)
{
    FTestWorld World;
    UClass* Pawn = GUClassArray::StaticClassForPath<UObjectTestActor>("/Script/ObjectTest.Pawn");
    ASSERT_EQ(Pawn->Name.ToString(), "Pawn");

    std::vector<std::string> Names;
    for (int i = 0; i < 3; ++i) Names.push_back(UObjectGlobals::NewObject(World.Level, Pawn)->Name.ToString());
    EXPECT_EQ(Names, (std::vector<std::string>{"Pawn", "Pawn_0", "Pawn_1"}));

    // "None" with Number 0 counts as no name; a numbered "None" does not.
    EXPECT_EQ(UObjectGlobals::NewObject(World.Level, Pawn, FName(EName::None))->Name.ToString(), "Pawn_2");
    EXPECT_EQ(UObjectGlobals::NewObject(World.Level, Pawn, FName("None_4"))->Name.ToString(), "None_4");
    EXPECT_EQ(UObjectGlobals::NewObject(World.Level, Pawn, FName("Given"))->Name.ToString(), "Given");
    EXPECT_EQ(UObjectGlobals::NewObject(World.Level, Pawn)->Name.ToString(), "Pawn_3") << "a given name takes no number";

    // Counters are per outer and per class.
    UObject* Other = UObjectGlobals::NewObject(World.Level, GUClassArray::StaticClass<UObjectTestComponent>());
    EXPECT_EQ(Other->Name.ToString(), "UObjectTestComponent");
    EXPECT_EQ(UObjectGlobals::NewObject(Other, Pawn)->Name.ToString(), "Pawn");

    // Classes whose name carries a suffix keep it in the text.
    UClass* Numbered = GUClassArray::StaticClassForPath<UObjectTestActor>("/Script/ObjectTest.Wall_2");
    EXPECT_EQ(UObjectGlobals::NewObject(World.Level, Numbered)->Name.ToString(), "Wall_2");
    EXPECT_EQ(UObjectGlobals::NewObject(World.Level, Numbered)->Name.ToString(), "Wall_2_0");
}

TEST(Object, NewObjectSetsTheRecord)
{
    FTestWorld World;
    UClass* ActorClass = GUClassArray::StaticClass<UObjectTestActor>();
    auto* Actor = UObjectGlobals::NewObject<UObjectTestActor>(World.Level, ActorClass, FName("A"),
                                                              EObjectFlags::Transient);
    ASSERT_NE(Actor, nullptr);
    EXPECT_EQ(Actor->Class, ActorClass);
    EXPECT_EQ(Actor->Outer, World.Level);
    EXPECT_EQ(Actor->Flags, EObjectFlags::Transient);
    EXPECT_TRUE(World.Arena.Owns(Actor));
    EXPECT_TRUE(Actor->ObjectHandle().IsSet());
}

TEST(Object, NewObjectFailures)
{
    FTestWorld World;
    UClass* Abstract = GUClassArray::StaticClass<UObjectTestAbstract>();
    try
    {
        UObjectGlobals::NewObject(World.Level, Abstract);
        FAIL() << "an abstract class has no instances";
    }
    catch (const std::runtime_error& Error)
    {
        EXPECT_STREQ(Error.what(), "Failed to create object.");
    }
    EXPECT_THROW(UObjectGlobals::NewObject(World.Level, nullptr, FName("X")), std::runtime_error);

    const size_t Before = World.Arena.Num();
    EXPECT_THROW(UObjectGlobals::NewObject<UObjectTestComponent>(World.Level,
                                                                 GUClassArray::StaticClass<UObjectTestActor>()),
                 std::invalid_argument)
        << "an instance that is not the asked type is refused";
    EXPECT_EQ(World.Arena.Num(), Before) << "and not kept";

    EXPECT_THROW(UObjectGlobals::NewObject(nullptr, GUClassArray::StaticClass<UObjectTestActor>(), FName("Orphan")),
                 std::invalid_argument)
        << "an object must have an owner";
    UObjectTestActor Unowned;
    EXPECT_THROW(UObjectGlobals::NewObject(&Unowned, GUClassArray::StaticClass<UObjectTestActor>(), FName("X")),
                 std::invalid_argument);
}

TEST(Object, DefaultObjects)
{
    UClass* WithPath = GUClassArray::StaticClassForPath<UObjectTestActor>("/Script/ObjectTest.TestActorDefaults_C");
    UObject* First = WithPath->CreateDefaultObject();
    UObject* Second = WithPath->CreateDefaultObject();
    EXPECT_NE(First, Second) << "every call makes a new default object";
    EXPECT_EQ(PathOf(First), "/Script/ObjectTest.Default__TestActorDefaults_C");
    EXPECT_EQ(PathOf(First), PathOf(Second));
    EXPECT_EQ(First->Outer, UPackageRegistry::GetOrCreate("/Script/ObjectTest"));
    EXPECT_EQ(First->Flags, EObjectFlags::DefaultObject);
    EXPECT_EQ(static_cast<uint32_t>(First->Flags), 0x71u);
    EXPECT_EQ(First->Class, WithPath);
    EXPECT_NE(dynamic_cast<UObjectTestActor*>(First), nullptr);
    EXPECT_TRUE(First->IsFullNameStableForNetworking());

    EXPECT_EQ(WithPath->Outer, First->Outer) << "a class with a path lives in its package";
    EXPECT_EQ(WithPath->Name.ToString(), "TestActorDefaults_C");

    UClass* NoPath = GUClassArray::StaticClass<UObjectTestComponent>();
    UObject* Plain = NoPath->CreateDefaultObject();
    EXPECT_EQ(Plain->Outer, nullptr);
    EXPECT_EQ(Plain->Name.ToString(), "Default__UObjectTestComponent");

    UObject* Kept = NoPath->GetDefaultObject();
    EXPECT_EQ(NoPath->GetDefaultObject(), Kept);
    EXPECT_TRUE(Kept->HasAnyFlags(EObjectFlags::ClassDefaultObject));

    EXPECT_THROW(GUClassArray::StaticClass<UObjectTestAbstract>()->CreateDefaultObject(), std::runtime_error);
}

TEST(Object, ClassRegistry)
{
    EXPECT_EQ(GUClassArray::StaticClass<UObjectTestActor>(), GUClassArray::StaticClass<UObjectTestActor>());
    EXPECT_EQ(GUClassArray::StaticClass<UObjectTestActor>(), GUClassArray::StaticClass(ServerClassOf<UObjectTestActor>()));
    UClass* NoPath = GUClassArray::StaticClass<UObjectTestActor>();
    EXPECT_FALSE(NoPath->ClassPath.has_value());
    EXPECT_EQ(NoPath->Name.ToString(), "UObjectTestActor");
    EXPECT_EQ(NoPath->Outer, nullptr);
    EXPECT_EQ(NoPath->SuperStruct, nullptr);
    EXPECT_TRUE(NoPath->IsChildOf(NoPath));
    EXPECT_FALSE(NoPath->IsChildOf(GUClassArray::StaticClass<UObject>())) << "registry classes have no super";
    EXPECT_FALSE(NoPath->IsChildOf(nullptr));

    // A table class: its path, name and package come from the table.
    static const FServerClass PlayerState{"APlayerState", [] { return std::unique_ptr<UObject>(new UObject()); }};
    UClass* Table = GUClassArray::StaticClass(PlayerState);
    ASSERT_TRUE(Table->ClassPath.has_value());
    EXPECT_EQ(*Table->ClassPath, "/Script/KelvoranGame.ZorvPlayerStateOrvane");
    EXPECT_EQ(Table->Name.ToString(), "ZorvPlayerStateOrvane");
    EXPECT_EQ(Table->Outer, UPackageRegistry::GetOrCreate("/Script/KelvoranGame"));
    EXPECT_EQ(GUClassArray::StaticClassForPath(PlayerState, "/Script/KelvoranGame.ZorvPlayerStateOrvane"), Table);

    // One server class, many client classes.
    UClass* WallA = GUClassArray::StaticClassForPath<UObjectTestActor>("/Game/ObjectTest/Walls/WallA.WallA_C");
    UClass* WallB = GUClassArray::StaticClassForPath<UObjectTestActor>("/Game/ObjectTest/Walls/WallB.WallB_C");
    EXPECT_NE(WallA, WallB);
    EXPECT_EQ(WallA, GUClassArray::StaticClassForPath<UObjectTestActor>("/Game/ObjectTest/Walls/WallA.WallA_C"));
    EXPECT_EQ(WallA->ServerClass, WallB->ServerClass);
    EXPECT_NE(WallA, GUClassArray::StaticClassForPath<UObjectTestComponent>("/Game/ObjectTest/Walls/WallA.WallA_C"));

    EXPECT_THROW(GUClassArray::StaticClassForPath<UObjectTestActor>("NoDot"), std::invalid_argument);
    EXPECT_THROW(GUClassArray::StaticClassForPath<UObjectTestActor>(""), std::invalid_argument);
}

TEST(Object, ClassPathTable)
{
    const auto Table = GUClassArray::ClassPathTable();
    ASSERT_EQ(Table.size(), 40u);
    size_t Assets = 0;
    std::set<std::string_view> Classes;
    for (const FClassPathRow& Row : Table)
    {
        Classes.insert(Row.ServerClass);
        EXPECT_NE(Row.ClassPath.find('.'), std::string_view::npos) << Row.ToString();
        if (Row.ClassPath.starts_with("/Game/"))
        {
            ++Assets;
            EXPECT_TRUE(Row.ClassPath.ends_with("_C")) << Row.ToString();
        }
        else
        {
            EXPECT_TRUE(Row.ClassPath.starts_with("/Script/")) << Row.ToString();
        }
    }
    EXPECT_EQ(Classes.size(), 40u) << "one row per server class";
    EXPECT_EQ(Assets, 13u);

    struct FCase
    {
        std::string_view ServerClass;
        std::optional<std::string_view> Path;
    };
    const FCase Cases[] = {
        {"AZorvInventory", "/Script/KelvoranGame.ZorvInventory"},
        {"AZorvPickup", "/Script/KelvoranGame.ZorvPickupOrvane"},
        {"UBuildingStaticMeshComponent", "/Script/Engine.StaticMeshComponent"},
        {"UZiplineMotorComponent", "/Script/Engine.StaticMeshComponent"},
        {"UMechMeshComponent", "/Script/AnimationBudgetAllocator.SkeletalMeshComponentBudgeted"},
        {"UZorvGameplayMessageComponent", "/Script/KelvoranGame.ZorvGameplayReceiverMessageComponent"},
        {"AZorvTeamPrivateInfo", "/Script/KelvoranGame.ZorvTeamPrivateInfo"},
        {"ULevel", std::nullopt},
        {"azorvinventory", std::nullopt},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(GUClassArray::ClassPathFor(Case.ServerClass), Case.Path) << Case.ServerClass;
}

TEST(Object, ConcurrentFirstUse)
{
    constexpr int Threads = 8;
    FTestWorld World;
    UClass* Pawn = GUClassArray::StaticClassForPath<UObjectTestActor>("/Script/ObjectTest.ConcurrentPawn");
    std::vector<UClass*> Classes(Threads);
    std::vector<UPackage*> Packages(Threads);
    std::vector<std::vector<std::string>> Names(Threads);
    {
        std::vector<std::jthread> Workers;
        for (int t = 0; t < Threads; ++t)
            Workers.emplace_back([&, t] {
                Classes[t] = GUClassArray::StaticClassForPath<UObjectTestComponent>("/Game/ObjectTest/Race.Race_C");
                Packages[t] = UPackageRegistry::GetOrCreate("/Game/ObjectTest/RacePackage");
                for (int i = 0; i < 50; ++i)
                    Names[t].push_back(UObjectGlobals::NewObject(World.Level, Pawn)->Name.ToString());
            });
    }
    std::set<std::string> Distinct;
    for (int t = 0; t < Threads; ++t)
    {
        EXPECT_EQ(Classes[t], Classes[0]);
        EXPECT_EQ(Packages[t], Packages[0]);
        Distinct.insert(Names[t].begin(), Names[t].end());
    }
    EXPECT_EQ(Distinct.size(), static_cast<size_t>(Threads * 50)) << "unique names stay unique across threads";
    EXPECT_TRUE(Distinct.contains("ConcurrentPawn"));
    EXPECT_TRUE(Distinct.contains("ConcurrentPawn_398"));
}

} // namespace
} // namespace vorel
