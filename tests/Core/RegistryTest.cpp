#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/MapActorRegistry.h"
#include "Core/ObjectArray.h"
#include "Core/Package.h"
#include "Core/PackageRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel
{
namespace
{

class URegistryTestWall : public UObject
{
    VOREL_CLASS(URegistryTestWall)
};

class URegistryTestManager : public UObject
{
    VOREL_CLASS(URegistryTestManager)
};

std::vector<std::string> ChainOf(const UObject* Object)
{
    std::vector<std::string> Names;
    for (; Object != nullptr; Object = Object->Outer) Names.insert(Names.begin(), Object->Name.ToString());
    return Names;
}

TEST(PackageRegistry, OnePackagePerExactName)
{
    UPackage* Arena = UPackageRegistry::GetOrCreate("/Game/RegistryTest/Arena_2");
    EXPECT_EQ(Arena->Name.PlainText(), "/Game/RegistryTest/Arena");
    EXPECT_EQ(Arena->Name.Number(), 3);
    EXPECT_EQ(Arena->Name.ToString(), "/Game/RegistryTest/Arena_2");
    EXPECT_EQ(Arena->Outer, nullptr);
    EXPECT_EQ(UPackageRegistry::GetOrCreate("/Game/RegistryTest/Arena_2"), Arena);
    EXPECT_NE(UPackageRegistry::GetOrCreate("/Game/RegistryTest/arena_2"), Arena) << "names are case-sensitive";
    EXPECT_NE(UPackageRegistry::GetOrCreate("/Game/RegistryTest/Arena"), Arena);
    EXPECT_FALSE(Arena->ContainsMap.load());
    EXPECT_TRUE(UPackageRegistry::GetOrCreate("")->Name.IsNone());
}

TEST(AssetRegistry, OneObjectPerPath)
{
    UObject* Rifle = UAssetRegistry::GetOrCreate("/Game/RegistryTest/Items/Rifle.Rifle");
    EXPECT_EQ(UAssetRegistry::GetOrCreate("/Game/RegistryTest/Items/Rifle.Rifle"), Rifle);
    EXPECT_EQ(UAssetRegistry::PathOf(Rifle), "/Game/RegistryTest/Items/Rifle.Rifle");
    EXPECT_EQ(Rifle->Outer, UPackageRegistry::GetOrCreate("/Game/RegistryTest/Items/Rifle"));
    EXPECT_EQ(Rifle->Name.ToString(), "Rifle");
    EXPECT_EQ(Rifle->Class, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(Rifle->Flags), 0x80001u);
    EXPECT_TRUE(Rifle->IsFullNameStableForNetworking());

    // Split at the last "."; the object part has its suffix detected.
    UObject* Ability = UAssetRegistry::GetOrCreate("/Game/RegistryTest/A.B.Default__GA_Thing_C_7");
    EXPECT_EQ(ChainOf(Ability), (std::vector<std::string>{"/Game/RegistryTest/A.B", "Default__GA_Thing_C_7"}));
    EXPECT_EQ(Ability->Name.Number(), 8);
    EXPECT_TRUE(UAssetRegistry::GetOrCreate("/Game/RegistryTest/Empty.")->Name.IsNone());

    UObject Other;
    EXPECT_EQ(UAssetRegistry::PathOf(&Other), std::nullopt);
    EXPECT_EQ(UAssetRegistry::PathOf(Rifle->Outer), std::nullopt) << "the package is not an asset";
}

TEST(AssetRegistry, PathWithoutDotIsRefused)
{
    const size_t Before = UAssetRegistry::Num();
    for (std::string_view Path : {"NoDotHere", ""})
    {
        try
        {
            UAssetRegistry::GetOrCreate(Path);
            FAIL() << Path;
        }
        catch (const std::invalid_argument& Error)
        {
            EXPECT_EQ(std::string(Error.what()), "UAssetRegistry: '" + std::string(Path) + "' is not a package.object path");
        }
    }
    EXPECT_EQ(UAssetRegistry::Num(), Before);
}

TEST(MapActorRegistry, MakesAndFindsAnActorByPath)
{
    UMapActorRegistry Registry;
    const std::string_view Path = "/Game/RegistryTest/Maps/Arena.Arena:PersistentLevel.Wall_3";
    EXPECT_EQ(Registry.Find(Path), nullptr);

    URegistryTestWall* Wall = Registry.GetOrCreate<URegistryTestWall>(Path);
    ASSERT_NE(Wall, nullptr);
    EXPECT_EQ(Wall->Name.PlainText(), "Wall");
    EXPECT_EQ(Wall->Name.Number(), 4);
    EXPECT_EQ(Wall->Class, GUClassArray::StaticClass<URegistryTestWall>());
    EXPECT_EQ(ChainOf(Wall),
              (std::vector<std::string>{"/Game/RegistryTest/Maps/Arena", "Arena", "PersistentLevel", "Wall_3"}));
    for (const UObject* Object = Wall; Object->Outer != nullptr; Object = Object->Outer)
        EXPECT_EQ(static_cast<uint32_t>(Object->Flags), 0x80001u) << Object->Name.ToString();
    EXPECT_TRUE(Wall->IsFullNameStableForNetworking());

    UPackage* Package = UPackageRegistry::GetOrCreate("/Game/RegistryTest/Maps/Arena");
    EXPECT_EQ(Wall->GetOutermost(), Package);
    EXPECT_TRUE(Package->ContainsMap.load());

    // Either separator before and after "PersistentLevel" finds it.
    for (std::string_view Alias : {"/Game/RegistryTest/Maps/Arena.Arena.PersistentLevel.Wall_3",
                                   "/Game/RegistryTest/Maps/Arena.Arena:PersistentLevel.Wall_3",
                                   "/Game/RegistryTest/Maps/Arena:Arena:PersistentLevel:Wall_3"})
    {
        EXPECT_EQ(Registry.Find(Alias), Wall) << Alias;
        EXPECT_EQ(Registry.GetOrCreate<URegistryTestWall>(Alias), Wall) << Alias;
    }
    EXPECT_EQ(Registry.Num(), 1u);
    EXPECT_EQ(Registry.Find("/Game/RegistryTest/Maps/Arena.Arena.PersistentLevel.wall_3"), nullptr);

    // A second actor of the level gets outer objects of its own, equal in name.
    auto* Door = Registry.GetOrCreate<URegistryTestWall>("/Game/RegistryTest/Maps/Arena.Arena:PersistentLevel.Door");
    EXPECT_NE(Door->Outer, Wall->Outer);
    EXPECT_EQ(Door->Outer->Name, Wall->Outer->Name);
    EXPECT_EQ(Door->GetOutermost(), Package);

    // Registered as another class: not that class.
    EXPECT_EQ(Registry.GetOrCreate<URegistryTestManager>(Path), nullptr);
}

TEST(MapActorRegistry, PiecesAndPackages)
{
    UMapActorRegistry Registry;
    // Empty pieces are kept (as "None"); no PersistentLevel leaves ContainsMap alone.
    auto* Odd = Registry.GetOrCreate<URegistryTestManager>("/Game/RegistryTest/Odd.Top::Manager_0");
    EXPECT_EQ(ChainOf(Odd), (std::vector<std::string>{"/Game/RegistryTest/Odd", "Top", "None", "Manager_0"}));
    EXPECT_FALSE(UPackageRegistry::GetOrCreate("/Game/RegistryTest/Odd")->ContainsMap.load());

    // The package ends at the first "." after the last "/".
    auto* Dotted = Registry.GetOrCreate<URegistryTestManager>("/Game/Registry.Test/Pkg.Obj.Actor");
    EXPECT_EQ(ChainOf(Dotted), (std::vector<std::string>{"/Game/Registry.Test/Pkg", "Obj", "Actor"}));

    // Case matters for "PersistentLevel".
    Registry.GetOrCreate<URegistryTestManager>("/Game/RegistryTest/Lower.Lower:persistentlevel.Thing");
    EXPECT_FALSE(UPackageRegistry::GetOrCreate("/Game/RegistryTest/Lower")->ContainsMap.load());
}

TEST(MapActorRegistry, PathWithoutSeparatorIsRefused)
{
    UMapActorRegistry Registry;
    (void)GUClassArray::StaticClass<URegistryTestWall>(); // process-wide, made on first use
    const int32_t LiveBefore = FUObjectArray::NumLive();
    for (std::string_view Path : {"/Game/RegistryTest/Maps/Arena", "", "/Game/Registry.Test/NoDot:Level"})
    {
        try
        {
            Registry.GetOrCreate<URegistryTestWall>(Path);
            FAIL() << Path;
        }
        catch (const std::invalid_argument& Error)
        {
            EXPECT_EQ(std::string(Error.what()),
                      "UMapActorRegistry: '" + std::string(Path) + "' has no package/object separator");
        }
    }
    EXPECT_EQ(Registry.Num(), 0u);
    EXPECT_EQ(FUObjectArray::NumLive(), LiveBefore) << "nothing is made for a bad path";
}

TEST(MapActorRegistry, DisposingTheRegistryFreesItsActors)
{
    // The class and the package are process-wide and made on first use.
    (void)GUClassArray::StaticClass<URegistryTestWall>();
    (void)UPackageRegistry::GetOrCreate("/Game/RegistryTest/Free");
    const int32_t LiveBefore = FUObjectArray::NumLive();
    {
        UMapActorRegistry Registry;
        for (int i = 0; i < 10; ++i)
            Registry.GetOrCreate<URegistryTestWall>("/Game/RegistryTest/Free.Free:PersistentLevel.Wall_" + std::to_string(i));
        EXPECT_EQ(FUObjectArray::NumLive(), LiveBefore + 10 * 3);
    }
    EXPECT_EQ(FUObjectArray::NumLive(), LiveBefore);
}

} // namespace
} // namespace vorel
