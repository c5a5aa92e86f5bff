// The weapon actor as it is made: nothing granted yet, and heard of by every
// client; its tool subclasses are built on the same constructor.

#include "Core/ClassArray.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Game/Items/ZorvDecoTool.h"
#include "Game/Items/ZorvWeapon.h"

#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

using namespace vorel;

namespace
{

template <typename T>
void ExpectFreshWeapon(UWorld& World)
{
    auto* Weapon = World.SpawnActor<T>(GUClassArray::StaticClass<T>());
    ASSERT_NE(Weapon, nullptr);
    EXPECT_EQ(Weapon->PrimaryAbilitySpecHandle, -1) << T::StaticClassName;
    EXPECT_EQ(Weapon->SecondaryAbilitySpecHandle, -1) << T::StaticClassName;
    EXPECT_EQ(Weapon->ReloadAbilitySpecHandle, -1) << T::StaticClassName;
    EXPECT_TRUE(Weapon->ExtraAbilityHandles.empty()) << T::StaticClassName;
    EXPECT_TRUE(Weapon->bAlwaysRelevant) << T::StaticClassName;
    EXPECT_EQ(Weapon->Role, ENetRole::Authority) << T::StaticClassName;
    EXPECT_EQ(Weapon->DefaultMetadata, nullptr);
    EXPECT_FALSE(Weapon->bIsReloadingWeapon);
}

TEST(ZorvWeapon, AFreshWeaponHasNoGrantsAndIsRelevantToEveryone)
{
    auto World = test::MakeWorldForTest();
    ExpectFreshWeapon<AZorvWeapon>(*World);
    ExpectFreshWeapon<AZorvCreativeMoveTool>(*World);
    ExpectFreshWeapon<AZorvDecoTool>(*World);
}

} // namespace
