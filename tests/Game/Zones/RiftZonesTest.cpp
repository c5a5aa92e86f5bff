// The rift zones on a match world: which zone holds a point, what entering,
// leaving and moving between zones give a pawn (cues, the inside effect, the
// Swamp's abilities, Razode Dozo's glider and back item), and what is left
// when a pawn goes while inside.

#include "ZoneWorld.h"

#include "Data/GameplayTags.h"
#include "Game/Zones/RiftZones.h"
#include "Game/Zones/ZoneSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

using Z = ZorvRiftZones;

const Z::FZone& ZoneNamed(std::string_view Name)
{
    for (const Z::FZone& Zone : Z::Zones())
        if (Zone.Name == Name) return Zone;
    throw std::invalid_argument("no zone " + std::string(Name));
}

FVector CentreOf(std::string_view Name)
{
    const Z::FZone& Zone = ZoneNamed(Name);
    return FVector{Zone.X, Zone.Y, Zone.Z};
}

int32_t CueOf(std::string_view Name) { return *ZorvGameplayTags::IndexOf(ZoneNamed(Name).EnterCue()); }

class RiftZones : public FZoneWorldTest
{
protected:
    Z::FState& State() { return World->GetSubsystem<Z::FState>(); }
    void Tick(float Now)
    {
        At(Now);
        Z::Tick(*World);
    }
    size_t Granted(const APawn& Pawn) { return AbilitiesOf(Pawn).ActivatableAbilities.Items.size(); }
};

TEST(RiftZoneTable, TheZonesNameTheirEffectAndCueAndCompareTheirGrantsByIdentity)
{
    const Z::FZone& Swamp = ZoneNamed("Swamp");
    EXPECT_EQ(Swamp.InsidePath(), "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/GE/"
                                  "GE_DivoVerazoz_MeatPizza_Inside.Default__GE_DivoVerazoz_MeatPizza_Inside_C");
    EXPECT_EQ(Swamp.EnterCue(), "GameplayCue.DivoVerazoz.MeatPizza.Enter");
    ASSERT_NE(Swamp.GrantedAbilities, nullptr);
    EXPECT_EQ(Swamp.GrantedAbilities->size(), 4u);
    EXPECT_NE(Swamp.ToString().find("InsidePath = /Game/"), std::string::npos);
    Z::FZone Copy = Swamp;
    EXPECT_EQ(Copy, Swamp);
    const std::vector<std::string> SameRows = *Swamp.GrantedAbilities;
    Copy.GrantedAbilities = &SameRows;
    EXPECT_NE(Copy, Swamp) << "an equal list that is another list is another zone";
    // Every zone's cue is a row of the tag table.
    for (const Z::FZone& Zone : Z::Zones()) EXPECT_TRUE(ZorvGameplayTags::IndexOf(Zone.EnterCue())) << Zone.Name;
}

TEST(RiftZoneTable, AZoneHoldsItsSurfaceAndNothingBeyond)
{
    const Z::FZone& Moss = ZoneNamed("Moss");
    struct FCase
    {
        FVector Point;
        const Z::FZone* Expected;
    };
    const FCase Cases[] = {
        {CentreOf("Moss"), &Moss},
        // Exactly on the surface, above the centre and beside it.
        {FVector{Moss.X, Moss.Y, Moss.Z + Moss.Radius}, &Moss},
        {FVector{Moss.X - Moss.Radius, Moss.Y, Moss.Z}, &Moss},
        {FVector{Moss.X, Moss.Y, Moss.Z + Moss.Radius + 1.0f}, nullptr},
        {CentreOf("Virur Urudod"), &ZoneNamed("Virur Urudod")},
        {Nowhere, nullptr},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(Z::ZoneAt(Case.Point.X, Case.Point.Y, Case.Point.Z), Case.Expected) << Case.Point.ToString();
}

TEST_F(RiftZones, EnteringLeavingAndMovingBetweenZonesGiveCuesEffectsAndAbilities)
{
    FLogCapture Log;
    Start();
    APawn* Pawn = AddPlayer(Nowhere);
    ASSERT_NE(Pawn, nullptr);
    const std::string MossInside = ZoneNamed("Moss").InsidePath();
    const std::string SwampInside = ZoneNamed("Swamp").InsidePath();
    const size_t Before = Granted(*Pawn);

    Tick(1.0f);
    EXPECT_EQ(Calls("NetMulticast_InvokeGameplayCueExecuted_WithParams"), 0u);

    Pawn->SetActorLocation(CentreOf("Moss"));
    Tick(1.1f);
    EXPECT_EQ(Calls("NetMulticast_InvokeGameplayCueExecuted_WithParams", CueOf("Moss")), 1u);
    EXPECT_EQ(EffectsOf(*Pawn, MossInside), 1u);
    EXPECT_EQ(Granted(*Pawn), Before) << "Moss grants nothing";
    EXPECT_TRUE(Log.Contains(Pawn->Name.ToString() + " entered the Moss rift zone."));

    // Staying changes nothing.
    Tick(1.2f);
    EXPECT_EQ(Calls("NetMulticast_InvokeGameplayCueExecuted_WithParams"), 1u);

    // Moss and the Swamp do not touch: the pawn steps straight from one to
    // the other between two ticks, so one tick leaves Moss and enters the Swamp.
    Pawn->SetActorLocation(CentreOf("Swamp"));
    Tick(1.3f);
    EXPECT_EQ(Calls("NetMulticast_InvokeGameplayCueExecuted_WithParams", CueOf("Moss")), 2u)
        << "leaving plays the zone's enter cue again";
    EXPECT_EQ(Calls("NetMulticast_InvokeGameplayCueExecuted_WithParams", CueOf("Swamp")), 1u);
    EXPECT_EQ(EffectsOf(*Pawn, MossInside), 0u);
    EXPECT_EQ(EffectsOf(*Pawn, SwampInside), 1u);
    EXPECT_EQ(Granted(*Pawn), Before + 4);
    EXPECT_TRUE(Log.Contains(Pawn->Name.ToString() + " left the Moss rift zone."));
    EXPECT_TRUE(Log.Contains("granted " + Pawn->Name.ToString() + " 4 MeatPizza abilit(y/ies)."));

    Pawn->SetActorLocation(Nowhere);
    Tick(1.4f);
    EXPECT_EQ(Calls("NetMulticast_InvokeGameplayCueExecuted_WithParams", CueOf("Swamp")), 2u);
    EXPECT_EQ(EffectsOf(*Pawn, SwampInside), 0u);
    EXPECT_EQ(Granted(*Pawn), Before) << "the Swamp's abilities come off";
    EXPECT_TRUE(State().Inside.empty());
    EXPECT_TRUE(State().Granted.empty());
}

TEST_F(RiftZones, RazodeDozoOverridesTheGliderAndBackItemUnlessSwitchedOff)
{
    struct FCase
    {
        const char* Overrides;
        bool bApplied;
    };
    for (const FCase Case : {FCase{"1", true}, FCase{"0", false}})
    {
        SCOPED_TRACE(Case.Overrides);
        Start({{ZoneSettings::GothamOverrides.Key(), Case.Overrides}});
        APawn* Pawn = AddPlayer(Nowhere);
        ASSERT_NE(Pawn, nullptr);
        APlayerState& PlayerState = *Pawn->PlayerState;
        UObject* Glider = UAssetRegistry::GetOrCreate(Z::GliderOverride);
        UObject* BackItem = UAssetRegistry::GetOrCreate(Z::BackItemOverride);
        UObject* OwnBackItem = PlayerState.CharacterData.Parts[3];
        const uint8_t OwnFlags = PlayerState.CharacterData.WasPartReplicatedFlags;

        Pawn->SetActorLocation(CentreOf("Razode Dozo"));
        Tick(1.0f);
        const size_t Gliders = static_cast<size_t>(
            std::count(Pawn->GliderOverrideStack.begin(), Pawn->GliderOverrideStack.end(), Glider));
        EXPECT_EQ(Gliders, Case.bApplied ? 1u : 0u);
        EXPECT_EQ(PlayerState.CharacterData.Parts[3], Case.bApplied ? BackItem : OwnBackItem);
        EXPECT_EQ(PlayerState.CharacterData.WasPartReplicatedFlags, Case.bApplied ? (OwnFlags | 8) : OwnFlags);

        // Leaving takes the glider off (finding none when none was put on)
        // and puts the own back item back.
        Pawn->SetActorLocation(Nowhere);
        Tick(1.1f);
        EXPECT_EQ(std::count(Pawn->GliderOverrideStack.begin(), Pawn->GliderOverrideStack.end(), Glider), 0);
        EXPECT_EQ(PlayerState.CharacterData.Parts[3], OwnBackItem);
        EXPECT_EQ(PlayerState.CharacterData.WasPartReplicatedFlags, OwnFlags);
        EXPECT_TRUE(State().SavedBackpacks.empty());
        Channels.Clear(*World);
        World.reset();
    }
}

TEST_F(RiftZones, ASecondEntryWhileTheBackItemIsSavedKeepsTheFirstSave)
{
    Start();
    APawn* Pawn = AddPlayer(Nowhere);
    ASSERT_NE(Pawn, nullptr);
    APlayerState& PlayerState = *Pawn->PlayerState;
    UObject* OwnBackItem = PlayerState.CharacterData.Parts[3];
    UObject* Glider = UAssetRegistry::GetOrCreate(Z::GliderOverride);
    Pawn->SetActorLocation(CentreOf("Razode Dozo"));
    Tick(1.0f);
    // Gone while inside: the entry goes, the override stays on the player.
    Pawn->Destroy();
    Tick(1.1f);
    EXPECT_TRUE(State().Inside.empty());
    ASSERT_EQ(State().SavedBackpacks.size(), 1u) << "the saved back item outlives the pawn";
    EXPECT_EQ(PlayerState.CharacterData.Parts[3], UAssetRegistry::GetOrCreate(Z::BackItemOverride));

    // The next pawn of the same player enters again: the glider goes on the
    // new pawn, the save stays the player's own back item.
    APlayerController& Controller = static_cast<APlayerController&>(*PlayerState.Owner.Get());
    APawn* Next = AGameModeBase::SpawnAndPossessPawn(*World, Controller, CentreOf("Razode Dozo"));
    ASSERT_NE(Next, nullptr);
    Next->SetActorLocation(CentreOf("Razode Dozo"));
    Channels.OpenAll(*World);
    Tick(1.2f);
    EXPECT_EQ(std::count(Next->GliderOverrideStack.begin(), Next->GliderOverrideStack.end(), Glider), 1);
    ASSERT_EQ(State().SavedBackpacks.size(), 1u);
    EXPECT_EQ(State().SavedBackpacks.begin()->second.Part, OwnBackItem);
    Next->SetActorLocation(Nowhere);
    Tick(1.3f);
    EXPECT_EQ(PlayerState.CharacterData.Parts[3], OwnBackItem) << "the next leave restores the player's own";
}

TEST_F(RiftZones, APawnGoneWhileInsideLosesItsEffectAndAbilitiesWithoutACueOrALine)
{
    // Destroyed and seen by the tick of its death; or destroyed after the
    // tick, freed at the tick's end and met only as a stale entry.
    for (const bool bFreedFirst : {false, true})
    {
        SCOPED_TRACE(bFreedFirst ? "freed" : "being destroyed");
        FLogCapture Log;
        Start();
        APawn* Pawn = AddPlayer(CentreOf("Swamp"));
        ASSERT_NE(Pawn, nullptr);
        UZorvAbilitySystemComponent& Abilities = AbilitiesOf(*Pawn);
        const size_t Before = Abilities.ActivatableAbilities.Items.size();
        Tick(1.0f);
        ASSERT_EQ(Abilities.ActivatableAbilities.Items.size(), Before + 4);
        const std::string Inside = ZoneNamed("Swamp").InsidePath();
        const UObject* Definition = UAssetRegistry::GetOrCreate(Inside);
        const auto HasInside = [&] {
            return std::any_of(Abilities.ActiveGameplayEffects.Items.begin(), Abilities.ActiveGameplayEffects.Items.end(),
                               [&](const auto& Effect) { return Effect.Spec.Def == Definition; });
        };
        ASSERT_TRUE(HasInside());
        const size_t Cues = Calls("NetMulticast_InvokeGameplayCueExecuted_WithParams");

        Pawn->Destroy();
        if (bFreedFirst)
        {
            Channels.Clear(*World);
            World->ReleaseDestroyedActors();
        }
        Tick(1.1f);
        EXPECT_TRUE(State().Inside.empty());
        EXPECT_TRUE(State().Granted.empty());
        EXPECT_EQ(Abilities.ActivatableAbilities.Items.size(), Before);
        EXPECT_FALSE(HasInside());
        EXPECT_EQ(Calls("NetMulticast_InvokeGameplayCueExecuted_WithParams"), Cues) << "no leave cue";
        EXPECT_FALSE(Log.Contains("left the Swamp"));
        Channels.Clear(*World);
        World.reset();
    }
}

TEST_F(RiftZones, SwitchedOffTheZonesFreezeEveryEntry)
{
    Start({{ZoneSettings::RiftZones.Key(), "0"}});
    APawn* Pawn = AddPlayer(CentreOf("Moss"));
    ASSERT_NE(Pawn, nullptr);
    Tick(1.0f);
    EXPECT_TRUE(State().Inside.empty()) << "nothing enters";

    World->Options = RErederIzuravi({{NetSettings::RepTick.Key(), "0"}});
    Tick(1.1f);
    ASSERT_EQ(State().Inside.size(), 1u);
    World->Options = RErederIzuravi({{NetSettings::RepTick.Key(), "0"}, {ZoneSettings::RiftZones.Key(), "0"}});
    Pawn->SetActorLocation(Nowhere);
    Tick(1.2f);
    Pawn->Destroy();
    Tick(1.3f);
    EXPECT_EQ(State().Inside.size(), 1u) << "nothing leaves or is cleaned up";
    EXPECT_EQ(EffectsOf(*Pawn, ZoneNamed("Moss").InsidePath()), 1u);
}

} // namespace
