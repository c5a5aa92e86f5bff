// The vehicle spec table: the rows' keys, the load shares of their springs,
// the biplane's spring axis and the inverse inertia of every row.

#include "Game/Vehicles/VehicleSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace vorel;

namespace
{

TEST(VehicleSpecTest, ForFindsRowsByExactClassName)
{
    struct FCase
    {
        std::optional<std::string> Name;
        const char* Expected;
    };
    const FCase Cases[] = {
        {"GolfCartVehicleSK_C", "GolfCartVehicleSK_C"},
        {"ShoppingCartVehicleSK_C", "ShoppingCartVehicleSK_C"},
        {"AntelopeVehicle_C", "AntelopeVehicle_C"},
        {"PushCannon_C", "PushCannon_C"},
        {"JackalVehicle_Orvane_C", "JackalVehicle_Orvane_C"},
        {"FerretVehicle_C", "FerretVehicle_C"},
        {"OctopusVehicle_C", "OctopusVehicle_C"},
        {"golfcartvehiclesk_c", nullptr},
        {"GolfCartVehicleSK", nullptr},
        {"MechVehicle_C", nullptr},
        {"", nullptr},
    };
    for (const FCase& Case : Cases)
    {
        const FVehicleSpec* Row = FVehicleSpec::For(Case.Name.value_or(""));
        if (Case.Expected == nullptr)
            EXPECT_EQ(Row, nullptr) << *Case.Name;
        else
        {
            ASSERT_NE(Row, nullptr) << *Case.Name;
            EXPECT_EQ(Row->Class, Case.Expected);
        }
    }
    EXPECT_EQ(FVehicleSpec::All().size(), 7u);
}

TEST(VehicleSpecTest, SpringSharesCarryTheLoadAboutTheCentreOfMass)
{
    for (const FVehicleSpec* Row : FVehicleSpec::All())
    {
        ASSERT_EQ(Row->SprungMassFractions.size(), Row->Springs.size()) << Row->Class;
        if (Row->Springs.empty()) continue;
        float Sum = 0.0f, X = 0.0f, Y = 0.0f;
        for (size_t I = 0; I < Row->Springs.size(); ++I)
        {
            Sum += Row->SprungMassFractions[I];
            X += Row->SprungMassFractions[I] * Row->Springs[I].Offset.X;
            Y += Row->SprungMassFractions[I] * Row->Springs[I].Offset.Y;
        }
        EXPECT_NEAR(Sum, 1.0f, 1e-5f) << Row->Class;
        EXPECT_NEAR(X, 0.0f, 1e-3f) << Row->Class;
        EXPECT_NEAR(Y, 0.0f, 1e-3f) << Row->Class;
    }
    EXPECT_EQ(FVehicleSpec::For("JackalVehicle_Orvane_C")->SprungMassFractions, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_TRUE(FVehicleSpec::For("OctopusVehicle_C")->SprungMassFractions.empty());
    // The golf cart's axles stand unevenly about its centre of mass: the
    // nearer pair carries more.
    const auto& Cart = FVehicleSpec::For("GolfCartVehicleSK_C")->SprungMassFractions;
    EXPECT_GT(Cart[2], Cart[0]);
}

TEST(VehicleSpecTest, SharesOfDegenerateSpringLayouts)
{
    struct FCase
    {
        const char* Name;
        std::vector<FVector> Points;
        std::vector<float> Expected;
    };
    const float Third = float(1.0 / 3.0);
    const FCase Cases[] = {
        {"none", {}, {}},
        {"one", {{5, 5, 0}}, {1.0f}},
        {"two coincident", {{3, 4, 0}, {3, 4, 0}}, {0.5f, 0.5f}},
        {"two about the centre", {{-10, 0, 0}, {30, 0, 0}}, {0.75f, 0.25f}},
        {"three collinear through the centre", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {Third, Third, Third}},
        {"four coincident", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, {0.25f, 0.25f, 0.25f, 0.25f}},
    };
    for (const FCase& Case : Cases)
    {
        const std::vector<float> Shares = FVehicleSpec::SprungMassFractionsOf(Case.Points);
        ASSERT_EQ(Shares.size(), Case.Expected.size()) << Case.Name;
        for (size_t I = 0; I < Shares.size(); ++I) EXPECT_NEAR(Shares[I], Case.Expected[I], 1e-6f) << Case.Name;
    }
}

TEST(VehicleSpecTest, OnlyTheBiplaneTurnsItsSpringAxis)
{
    for (const FVehicleSpec* Row : FVehicleSpec::All())
    {
        if (Row->Class == "FerretVehicle_C") continue;
        EXPECT_EQ(Row->SpringAxisRotation, VehicleQuat::Identity) << Row->Class;
    }
    const FVehicleSpec& Biplane = *FVehicleSpec::For("FerretVehicle_C");
    const FVector Turned = VehicleQuat::Rotate(Biplane.SpringAxisRotation, {0, 0, -1});
    const float Length = std::sqrt(0.2848f * 0.2848f + 0.9586f * 0.9586f);
    EXPECT_NEAR(Turned.X, -0.2848f / Length, 1e-6f);
    EXPECT_NEAR(Turned.Y, 0.0f, 1e-6f);
    EXPECT_NEAR(Turned.Z, -0.9586f / Length, 1e-6f);
}

TEST(VehicleSpecTest, InverseInertiaUndoesInertia)
{
    for (const FVehicleSpec* Row : FVehicleSpec::All())
    {
        const FVehicleMatrix Product = Row->InverseInertia * Row->Inertia;
        for (size_t I = 0; I < 4; ++I)
            for (size_t J = 0; J < 4; ++J)
                EXPECT_NEAR(Product.M[I][J], I == J ? 1.0f : 0.0f, 1e-5f) << Row->Class << " [" << I << "][" << J << "]";
    }
}

TEST(VehicleSpecTest, RowsKeepTheirInvariants)
{
    for (const FVehicleSpec* Row : FVehicleSpec::All())
    {
        EXPECT_GE(Row->RollingSpeedCap, 0.0f) << Row->Class;
        EXPECT_GE(Row->LeanMaxRate, 0.0f) << Row->Class;
        EXPECT_GE(Row->PitchLeanMaxRate, 0.0f) << Row->Class;
        EXPECT_GE(Row->RightingMax, 0.0f) << Row->Class;
        if (Row->SphericalDrive)
        {
            EXPECT_FALSE(Row->Hull.empty()) << Row->Class;
        }
    }
    // Hull sizes as the rows list them: the golf cart's is the largest.
    EXPECT_EQ(FVehicleSpec::For("GolfCartVehicleSK_C")->Hull.size(), 28u);
    EXPECT_EQ(FVehicleSpec::For("PushCannon_C")->Hull.size(), 13u);
    EXPECT_EQ(FVehicleSpec::For("PushCannon_C")->Hull[1].Point, (FVector{-85 + 20.61f, -50 + 0.02f, 28 + 52.96f}));
    EXPECT_EQ(FVehicleSpec::For("FerretVehicle_C")->Springs.size(), 3u);
    EXPECT_NE(FVehicleSpec::For("FerretVehicle_C")->Flight, nullptr);
    EXPECT_EQ(FVehicleSpec::For("FerretVehicle_C")->Flight->TimeBeforeStallInAir, 1.0f);
}

} // namespace
