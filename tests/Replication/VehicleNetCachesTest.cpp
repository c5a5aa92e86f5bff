#include "Replication/VehicleNetCaches.h"

#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Net/ClassNetCache.h"
#include "Replication/NativeClassNetCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vorel
{
namespace
{

const FClassNetCache& VehicleChainOf(std::optional<std::string_view> ClassName)
{
    return ZorvVehicleNetCaches::ForClassName(ClassName, NativeClassNetCache::OrvaneVehicleLevel());
}

// The native chains print their start-up check when first used; build them
// before a test captures the log.
class VehicleNetCachesTest : public ::testing::Test
{
protected:
    void SetUp() override { NativeClassNetCache::ActorLevel(); }
};

struct FVehicleCase
{
    const char* Class;
    std::vector<std::string> Fields; // in index order from 100
};

const std::vector<FVehicleCase>& VehicleCases()
{
    static const std::vector<FVehicleCase> Cases = {
        {"FerretVehicle_C",
         {"AttachedPickups", "DoorMesh", "ImpactLocation", "ImpulseVector", "Update Damage State", "ZorvPickup"}},
        {"GolfCartVehicleSK_C",
         {"ApplyImpulse", "AttachedPickups", "DoorMesh", "ImpactLocation", "ImpulseVector", "Update Damage State",
          "ZorvPickup"}},
        {"OctopusVehicle_C", {"HitWithPickaxe"}},
        {"PushCannon_C",
         {"ApplyImpulse", "AttachedPickups", "DoorMesh", "ImpulseVector", "PawnLaunchedCosmetics",
          "Update Damage State", "ZorvPickup"}},
        {"ShoppingCartVehicleSK_C",
         {"ApplyImpulse", "AttachedPickups", "ImpulseVector", "Update Damage State", "ZorvPickup"}},
    };
    return Cases;
}

// A chain says its line only when it is first built, which any earlier test
// of the process that met such a vehicle has done: a fresh process builds
// each and tells which said something else.
[[noreturn]] void BuildEachChainAndCheckItsLine()
{
    NativeClassNetCache::ActorLevel();
    int Wrong = 0;
    for (const FVehicleCase& Case : VehicleCases())
    {
        FLogCapture Capture;
        VehicleChainOf(Case.Class);
        const std::string Expected = fmt::format("ZorvVehicleNetCaches: '{}' adds {} net field(s) - maxIndex {}.\n",
                                                 Case.Class, Case.Fields.size(), 100 + Case.Fields.size());
        if (Capture.Text() == Expected) continue;
        std::fprintf(stderr, "WRONG %s [%s]\n", Case.Class, Capture.Text().c_str());
        ++Wrong;
    }
    std::fprintf(stderr, "CHECKED %d WRONG\n", Wrong);
    std::_Exit(0);
}

TEST_F(VehicleNetCachesTest, EachBlueprintLevelStartsAfterTheNativeVehicleFields)
{
    // First, before this process builds a chain itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BuildEachChainAndCheckItsLine(), ::testing::ExitedWithCode(0), "CHECKED 0 WRONG");

    EXPECT_EQ(ZorvVehicleNetCaches::VehicleFields().size(), 6u);
    for (const FVehicleCase& Case : VehicleCases())
    {
        const FClassNetCache& Chain = VehicleChainOf(Case.Class);
        EXPECT_EQ(Chain.GetSuper(), &NativeClassNetCache::OrvaneVehicleLevel());
        EXPECT_EQ(Chain.GetMaxIndex(), 100 + int32_t(Case.Fields.size())) << Case.Class;
        for (size_t Position = 0; Position < Case.Fields.size(); ++Position)
            EXPECT_EQ(Chain.GetFromIndex(100 + int32_t(Position))->Name, Case.Fields[Position]) << Case.Class;
    }
    // Vehicle damage sends its multicast only to chains that have it.
    EXPECT_NE(VehicleChainOf("FerretVehicle_C").GetFromName("Update Damage State"), nullptr);
    EXPECT_EQ(VehicleChainOf("OctopusVehicle_C").GetFromName("Update Damage State"), nullptr);
    EXPECT_EQ(VehicleChainOf("OctopusVehicle_C").GetFromName("ServerMoveNoBase")->FieldNetIndex, 36);
}

TEST_F(VehicleNetCachesTest, ClassNamesMatchInAnyCase)
{
    FLogCapture Capture;
    const FClassNetCache& Lower = VehicleChainOf("antelopevehicle_c");
    const FClassNetCache& Exact = VehicleChainOf("AntelopeVehicle_C");
    EXPECT_EQ(&Lower, &Exact);
    EXPECT_EQ(&VehicleChainOf("ANTELOPEVEHICLE_C"), &Exact);
    // Said once per process, when the chain is first made: in a process
    // where a vehicle of the class replicated earlier it is said already.
    EXPECT_LE(Capture.CountOf(" adds 9 net field(s) - maxIndex 109."), 1u) << Capture.Text();
    EXPECT_EQ(Exact.GetMaxIndex(), 109);
    EXPECT_EQ(Exact.GetFromName("ApplyImpulse")->FieldNetIndex, 100);
    EXPECT_EQ(Exact.GetFromName("HonkToServer")->FieldNetIndex, 104);
    EXPECT_EQ(Exact.GetFromName("Update Damage State")->FieldNetIndex, 107);
    EXPECT_EQ(Exact.GetFromName("ZorvPickup")->FieldNetIndex, 108);
}

TEST_F(VehicleNetCachesTest, AnUnknownClassWarnsOnceAndGetsTheNativeChain)
{
    FLogCapture Capture;
    const FClassNetCache& Native = NativeClassNetCache::OrvaneVehicleLevel();
    EXPECT_EQ(&VehicleChainOf("JackalVehicle_Orvane_C"), &Native);
    EXPECT_EQ(&VehicleChainOf("JackalVehicle_Orvane_C"), &Native);
    EXPECT_EQ(&VehicleChainOf("jackalvehicle_orvane_c"), &Native);
    EXPECT_EQ(Native.GetMaxIndex(), 100);
    EXPECT_EQ(Capture.Text(),
              "ZorvVehicleNetCaches: 'JackalVehicle_Orvane_C' is not in the generated table - using the native "
              "AZorvOrvaneVehicle chain. If this Blueprint adds replicated fields, every RPC it sends will decode at "
              "the wrong field width. Re-run Tools/VehicleNetCaches/gen_vehicle_caches.\n");
}

TEST_F(VehicleNetCachesTest, NoClassNameGivesTheBaseSilently)
{
    FLogCapture Capture;
    const FClassNetCache& Native = NativeClassNetCache::OrvaneVehicleLevel();
    EXPECT_EQ(&VehicleChainOf(std::nullopt), &Native);
    EXPECT_EQ(&ZorvVehicleNetCaches::For(nullptr, Native), &Native);
    EXPECT_EQ(Capture.Text(), "");

    UClass* Ferret = GUClassArray::StaticClassForPath<UObject>("/Game/Vehicles/FerretVehicle.FerretVehicle_C");
    EXPECT_EQ(&ZorvVehicleNetCaches::For(Ferret, Native), &VehicleChainOf("FerretVehicle_C"));
}

TEST_F(VehicleNetCachesTest, DecodeOnlyWhenTheSettingIsOne)
{
    const std::pair<std::optional<std::string>, bool> Cases[] = {
        {std::nullopt, false}, {"0", false}, {"true", false}, {"", false}, {" 1", false}, {"1", true},
    };
    for (const auto& [Value, bEnabled] : Cases)
    {
        const RErederIzuravi Settings = Value ? RErederIzuravi{{"VEHICLE_RPC_DECODE", *Value}} : RErederIzuravi{};
        EXPECT_EQ(ZorvVehicleNetCaches::DecodeEnabledFrom(Settings), bEnabled) << Value.value_or("(unset)");
    }
}

} // namespace
} // namespace vorel
