#include "Core/Log.h"
#include "Game/Building/Map/MapTransforms.h"
#include "Physics/CollisionTestKit.h"
#include "fixtures/MapBakeFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace vorel
{
namespace
{
using test::FTransformBakeFixture;
using test::FTransformFixtureRecord;
using FPlacement = ZorvMapTransforms::FPlacement;
using ELocalMode = ZorvMapTransforms::ELocalMode;

class MapTransformsLoad : public ::testing::Test
{
protected:
    std::unique_ptr<ZorvMapTransforms::FState> Load(const std::vector<uint8_t>& Bytes)
    {
        Path = Folder.Write("world.transforms.bin", Bytes);
        auto State = std::make_unique<ZorvMapTransforms::FState>(std::vector<std::string>{Path});
        State->Load();
        return State;
    }
    FTransformFixtureRecord At(float X, float Y, float Z, std::string Name = "House_3.StaticMeshComponent0")
    {
        FTransformFixtureRecord R;
        R.T[0] = X;
        R.T[1] = Y;
        R.T[2] = Z;
        R.Name = std::move(Name);
        return R;
    }

    test::FCollisionTempFolder Folder;
    std::string Path;
    FLogCapture Log;
};

constexpr std::string_view Hit = "/Game/A/Town.Town:PersistentLevel.House_3.StaticMeshComponent0";

TEST_F(MapTransformsLoad, TheNearestOfAKeysPlacementsIsFoundIgnoringCase)
{
    FTransformBakeFixture Bake;
    Bake.Records = {At(10, 0, 0), At(-10, 0, 0), At(500, 0, 0, "Other.C")};
    const auto State = Load(Bake.Bytes());
    EXPECT_TRUE(Log.Contains("ZorvMapTransforms: loaded 3 component placement(s) under 2 key(s) in 1 package(s) from " +
                             Path));
    FPlacement Out;
    std::string Reason;
    ASSERT_TRUE(State->TryFind(Hit, {0, 0, 0}, Out, Reason));
    EXPECT_EQ(Out.Tx, 10);
    EXPECT_EQ(Reason, "2 placement(s), nearest 10 from the hit");
    // Another letter case, an instance folder and more parts between.
    EXPECT_TRUE(State->TryFind("/game/a/TOWN.town:PersistentLevel.House_3.StaticMeshComponent0", {0, 0, 0}, Out,
                               Reason));
    EXPECT_TRUE(State->TryFind("/TEMP/Game/A/Town.Town:PersistentLevel.House_3.Extra.StaticMeshComponent0",
                               {-9, 0, 0}, Out, Reason))
        << Reason;
    EXPECT_EQ(Out.Tx, -10);
    struct FCase
    {
        std::string_view Path;
        std::string Reason;
    };
    const FCase Cases[] = {
        {"NoSlashAtAll", "'NoSlashAtAll' is not a full object path"},
        {"/Game/A/Town", "'/Game/A/Town' is not a full object path"},
        {"/Game/A/Town.Town:persistentlevel.House_3.C",
         "'/Game/A/Town.Town:persistentlevel.House_3.C' is not a component of a placed actor"},
        {"/Game/A/Town.Town:PersistentLevel.House_3", "'/Game/A/Town.Town:PersistentLevel.House_3' is not a component of "
                                                      "a placed actor"},
        {"/Game/A/Town.Town:PersistentLevel.House_9.C", "the bake has no '/Game/A/Town|House_9.C'"},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_FALSE(State->TryFind(Case.Path, {0, 0, 0}, Out, Reason));
        EXPECT_EQ(Reason, Case.Reason);
        EXPECT_EQ(Out, FPlacement{});
    }
}

TEST_F(MapTransformsLoad, BadBakesLeaveNoTable)
{
    FTransformBakeFixture Good;
    Good.Records = {At(1, 2, 3), At(4, 5, 6)};
    const std::vector<uint8_t> Whole = Good.Bytes();
    FTransformBakeFixture Version2 = Good;
    Version2.Version = 2;
    FTransformBakeFixture OtherMagic = Good;
    OtherMagic.Magic = "THMP";
    for (const auto& Bytes : {Version2.Bytes(), OtherMagic.Bytes()})
    {
        FLogCapture Lines;
        const auto State = Load(Bytes);
        EXPECT_TRUE(Lines.Contains("ZorvMapTransforms: '" + Path + "' is not a version-1 transform bake - ignoring it."));
        FPlacement Out;
        std::string Reason;
        EXPECT_FALSE(State->TryFind(Hit, {}, Out, Reason));
        EXPECT_EQ(Reason, "no transform bake loaded");
    }
    FTransformBakeFixture BadIndex = Good;
    BadIndex.Records[1].Package = 1;
    test::FBakeFixtureBytes Huge;
    Huge.Raw("THMT").Int(1).Int(0).Int(std::numeric_limits<int32_t>::max());
    test::FBakeFixtureBytes LongName;
    LongName.Raw("THMT").Int(1).Int(1).Int(1000000);
    test::FBakeFixtureBytes HugePackages;
    HugePackages.Raw("THMT").Int(1).Int(std::numeric_limits<int32_t>::max()).Int(0);
    test::FBakeFixtureBytes LongPlacementName;
    LongPlacementName.Raw("THMT").Int(1).Int(1).String("/Game/A/Town").Int(1).Int(0);
    for (int Field = 0; Field < 10; ++Field) LongPlacementName.Float(0);
    LongPlacementName.Int(std::numeric_limits<int32_t>::max());
    test::FBakeFixtureBytes NegativePlacements;
    NegativePlacements.Raw("THMT").Int(1).Int(0).Int(-1);
    for (const auto& Bytes : {std::vector<uint8_t>(Whole.begin(), Whole.end() - 2), BadIndex.Bytes(), Huge.Bytes,
                              LongName.Bytes, HugePackages.Bytes, LongPlacementName.Bytes, NegativePlacements.Bytes})
    {
        FLogCapture Lines;
        const auto State = Load(Bytes);
        EXPECT_TRUE(Lines.Contains("ZorvMapTransforms: could not read '" + Path + "' - ")) << Lines.Text();
        EXPECT_TRUE(Lines.Contains(". Hooks fall back to the prop bake."));
        EXPECT_EQ(State->Table(), nullptr);
    }
    FLogCapture Lines;
    ZorvMapTransforms::FState Missing({Folder.In("none/world.transforms.bin")});
    Missing.Load();
    EXPECT_TRUE(Lines.Contains("ZorvMapTransforms: no world.transforms.bin (looked in " +
                               Folder.In("none/world.transforms.bin") +
                               ") - hooks fall back to the prop bake, so ground and landscape cannot be hooked."));
    EXPECT_EQ(ZorvMapTransforms::FState::CandidatesFor(nullptr, "/opt/v/"),
              (std::vector<std::string>{"/opt/v/world.transforms.bin", "world.transforms.bin"}));
}

TEST(MapTransformModes, WordsAndFrames)
{
    const std::string Words[] = {"scale", "noscale", "body", "bodyscale", "swap", "swapscale", "negx", "cycle"};
    for (size_t I = 0; I < std::size(Words); ++I) EXPECT_EQ(ZorvMapTransforms::ModeFrom(&Words[I]), ELocalMode(I));
    const std::string Capital = "Body";
    EXPECT_EQ(ZorvMapTransforms::ModeFrom(&Capital), ELocalMode::Physx);
    EXPECT_EQ(ZorvMapTransforms::ModeFrom(nullptr), ELocalMode::Physx);

    FPlacement P;
    P.Tx = 100;
    P.Qw = 1;
    P.Sx = 2;
    P.Sy = 0;
    P.Sz = 1;
    const FVector Point{104, 5, 6};
    EXPECT_EQ(P.InverseTransformPosition(Point, ELocalMode::Scale, false), (FVector{2, 0, 6}));
    EXPECT_EQ(P.InverseTransformPosition(Point, ELocalMode::NoScale, false), (FVector{4, 5, 6}));
    EXPECT_EQ(P.InverseTransformPosition(Point, ELocalMode::Body, true), (FVector{-4, 6, 5}));
    EXPECT_EQ(P.InverseTransformPosition(Point, ELocalMode::NegX, true), (FVector{-2, 0, 6}));
    EXPECT_EQ(P.InverseTransformNormal({0, 0, 0}, ELocalMode::Scale, false), (FVector{0, 0, 1}));
    EXPECT_EQ(P.InverseTransformNormal({0, 3, 0}, ELocalMode::Swap, true), (FVector{0, 0, 1}));
    // Permutation -1 is the last, (2, 1, 0); 7 the second, (0, 2, 1).
    EXPECT_EQ(P.PhysxLocal(Point, -1, 10), (FVector{6, 5, 6}));
    EXPECT_EQ(P.PhysxLocal(Point, 7, 10), (FVector{6, 6, 5}));
    EXPECT_EQ(P.PhysxNormal({1, 0, 0}, 0), (FVector{-1, 0, 0}));
    // A quarter turn about Z undone.
    FPlacement Turned;
    Turned.Qz = 0.70710677f;
    Turned.Qw = 0.70710677f;
    const auto [X, Y, Z] = Turned.Unrotate(0, 1, 0);
    EXPECT_NEAR(X, 1, 1e-6);
    EXPECT_NEAR(Y, 0, 1e-6);
    EXPECT_EQ(Z, 0);
    FPlacement A;
    FPlacement B;
    A.Sx = B.Sx = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(A, B);
    EXPECT_EQ(P.ToString(), "FPlacement { Tx = 100, Ty = 0, Tz = 0, Qx = 0, Qy = 0, Qz = 0, Qw = 1, Sx = 2, Sy = 0, "
                            "Sz = 1, Translation = (100.00, 0.00, 0.00) }");
}

// Every mode with and without the axis change: r is the point unturned
// (4, 5, 6), s the same divided by the scale (2, 0, 1), 0 on the axis whose
// scale is 0; the normal (2, 3, 6) is 7 long.
TEST(MapTransformModes, EveryModeOfThePointAndNormalTables)
{
    FPlacement P;
    P.Tx = 100;
    P.Qw = 1;
    P.Sx = 2;
    P.Sy = 0;
    P.Sz = 1;
    const FVector Point{104, 5, 6};
    const FVector Normal{2, 3, 6};
    const FVector R{4, 5, 6};
    const FVector S{2, 0, 6};
    const FVector U{2.0f / 7.0f, 3.0f / 7.0f, 6.0f / 7.0f};
    const struct
    {
        ELocalMode Mode;
        FVector Plain;
        FVector Changed;
        FVector NormalChanged;
    } Cases[] = {
        {ELocalMode::Scale, S, S, U},
        {ELocalMode::NoScale, R, R, U},
        {ELocalMode::Body, R, {-4, 6, 5}, {-U.X, U.Z, U.Y}},
        {ELocalMode::BodyScale, S, {-2, 6, 0}, {-U.X, U.Z, U.Y}},
        {ELocalMode::Swap, R, {4, 6, 5}, {U.X, U.Z, U.Y}},
        {ELocalMode::SwapScale, S, {2, 6, 0}, {U.X, U.Z, U.Y}},
        {ELocalMode::NegX, S, {-2, 0, 6}, {-U.X, U.Y, U.Z}},
        {ELocalMode::Cycle, S, S, U},
        {ELocalMode::Physx, S, S, U},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::string(ToString(Case.Mode)));
        EXPECT_EQ(P.InverseTransformPosition(Point, Case.Mode, false), Case.Plain);
        EXPECT_EQ(P.InverseTransformPosition(Point, Case.Mode, true), Case.Changed);
        EXPECT_EQ(P.InverseTransformNormal(Normal, Case.Mode, false), U);
        EXPECT_EQ(P.InverseTransformNormal(Normal, Case.Mode, true), Case.NormalChanged);
    }
    EXPECT_EQ(ZorvMapTransforms::CycleModes.size(), 7u);
    EXPECT_EQ(ZorvMapTransforms::CycleModes.back(), ELocalMode::NegX);
}

} // namespace
} // namespace vorel
