#include "Game/Building/BuildingActor.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/ObjectGlobals.h"
#include "Game/Building/BuildingSettings.h"
#include "Game/Building/BuildingStaticMeshComponent.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/Shapes/ZorvBuildingHulls.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/ZorvBuildingAttributes.h"
#include "Game/Creative/CreativeBarrels.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeSignals.h"
#include "Game/Vehicles/VehicleShots.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace vorel
{

namespace
{

char BuildingLower(char C)
{
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C + ('a' - 'A')) : C;
}

std::string BuildingLowered(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out) C = BuildingLower(C);
    return Out;
}

// Whether Text contains Word (lower case), ignoring the case of Text.
bool BuildingContains(std::string_view Text, std::string_view Word)
{
    if (Word.size() > Text.size()) return false;
    for (size_t Start = 0; Start + Word.size() <= Text.size(); ++Start)
    {
        size_t Index = 0;
        while (Index < Word.size() && BuildingLower(Text[Start + Index]) == Word[Index]) ++Index;
        if (Index == Word.size()) return true;
    }
    return false;
}

std::string_view BuildingShortName(std::string_view ClassPath)
{
    const size_t Dot = ClassPath.rfind('.');
    return Dot == std::string_view::npos ? ClassPath : ClassPath.substr(Dot + 1);
}

// Toward zero, saturated at the int32 range; NaN gives 0.
int32_t BuildingTruncate(float Value)
{
    if (std::isnan(Value)) return 0;
    if (Value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (Value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(Value);
}

// To the nearest whole number, ties to even, saturated like BuildingTruncate.
int32_t BuildingRoundHalfEven(float Value)
{
    return BuildingTruncate(std::nearbyint(Value));
}

// Health / MaxHealth clamped to 0..1, 1 without a positive maximum.
float BuildingHealthShare(int32_t Health, int32_t MaxHealth)
{
    if (MaxHealth <= 0) return 1.0f;
    return std::clamp(static_cast<float>(Health) / static_cast<float>(MaxHealth), 0.0f, 1.0f);
}

// The objects a piece makes belong to its world; an actor made outside one
// (a default object, a test's bare actor) keeps them in its own arena.
template <CServerClass T>
T* BuildingNewSubObject(ABuildingActor& Piece, FName Name, EObjectFlags Flags)
{
    return UObjectGlobals::NewObject<T>(&Piece, GUClassArray::StaticClass<T>(), Name, Flags);
}

} // namespace

ABuildingActor::ABuildingActor()
{
    NetCullDistanceSquared = BuildingNetCullDistanceSquared;
}

const FOptionalFloatSetting* ABuildingActor::NetCullDistanceKnob() const
{
    return &BuildingSettings::CullDistance;
}

void ABuildingActor::Destroyed()
{
    if (UWorld* World = GetWorld()) World->GetSubsystem<BuildingStructuralSupportSystem>().Unregister(*this);
}

// ---- Classes ------------------------------------------------------------------------------

EBuildingMaterial ABuildingActor::MaterialFromClassPath(std::optional<std::string_view> ClassPath)
{
    if (!ClassPath) return EBuildingMaterial::Unknown;
    if (BuildingContains(*ClassPath, "/wood/")) return EBuildingMaterial::Wood;
    if (BuildingContains(*ClassPath, "/stone/")) return EBuildingMaterial::Stone;
    if (BuildingContains(*ClassPath, "/metal/")) return EBuildingMaterial::Metal;
    return EBuildingMaterial::Unknown;
}

EZorvBuildingType ABuildingActor::BuildingTypeFromClassPath(std::optional<std::string_view> ClassPath)
{
    if (!ClassPath) return EZorvBuildingType::None;
    const std::string Name = BuildingLowered(BuildingShortName(*ClassPath));
    if (BuildingContains(Name, "floor")) return EZorvBuildingType::Floor;
    if (BuildingContains(Name, "roof")) return EZorvBuildingType::Roof;
    if (BuildingContains(Name, "stair")) return EZorvBuildingType::Stairs;
    if (BuildingContains(Name, "pillar")) return EZorvBuildingType::Pillar;
    if (BuildingContains(Name, "corner")) return EZorvBuildingType::Corner;
    // "Outdoor" alone does not make a door: a "Door" must remain without it.
    bool bDoor = false;
    if (BuildingContains(Name, "door"))
    {
        std::string WithoutOutdoor;
        for (size_t At = 0; At < Name.size();)
        {
            if (Name.compare(At, 7, "outdoor") == 0)
                At += 7;
            else
                WithoutOutdoor += Name[At++];
        }
        bDoor = BuildingContains(WithoutOutdoor, "door");
    }
    if (bDoor)
        return EZorvBuildingType::Wall;
    for (const std::string_view Word : {"solid", "wall", "window", "archway", "brace"})
        if (BuildingContains(Name, Word)) return EZorvBuildingType::Wall;
    return EZorvBuildingType::None;
}

int32_t ABuildingActor::BaseHitPointsFor(EBuildingMaterial Material)
{
    switch (Material)
    {
    case EBuildingMaterial::Wood: return 200;
    case EBuildingMaterial::Stone: return 300;
    case EBuildingMaterial::Metal: return 400;
    default: return 200;
    }
}

UClass* ABuildingActor::ClassForPath(std::string_view ClassPath)
{
    if (BuildingTypeFromClassPath(ClassPath) == EZorvBuildingType::Wall)
        return GUClassArray::StaticClassForPath<ABuildingWall>(ClassPath);
    return GUClassArray::StaticClassForPath<ABuildingActor>(ClassPath);
}

// ---- Set-up ---------------------------------------------------------------------------------

void ABuildingActor::InitializeFromClass(const UClass& PieceClass)
{
    std::optional<std::string_view> Path;
    if (PieceClass.ClassPath) Path = *PieceClass.ClassPath;
    Material = MaterialFromClassPath(Path);
    BuildingType = BuildingTypeFromClassPath(Path);
    ClassShortName = Path ? std::string(BuildingShortName(*Path)) : std::string();
    CachedHullSet = nullptr;

    const FBuildingAttributeRow* Row = ZorvBuildingAttributes::Find(ClassShortName);
    MaxHealth = Row != nullptr ? Row->MaxHealth : BaseHitPointsFor(Material);
    Health = MaxHealth;

    const FBuildingSettings& Values = Settings();
    float Duration = Values.BuildInTime;
    if (Values.HardenTime)
        Duration = *Values.HardenTime;
    else if (Row != nullptr && Row->BuildTime > 0.0f)
        Duration = Row->BuildTime;
    HardenTime = BuildTime = RepairTime = Duration;

    AttributeSet = BuildingNewSubObject<UZorvBuildingActorSet>(*this, FName("BuildingAttributeSet"), SubObjectFlags);
    AbilitySystem =
        BuildingNewSubObject<UZorvAbilitySystemComponent>(*this, FName("AbilitySystemComponent"), SubObjectFlags);
    AbilitySystem->OwnerActor = this;
    AbilitySystem->AvatarActor = this;
    AbilitySystem->SpawnedAttributes.push_back(AttributeSet);
    SyncAttributeSet();

    // A placed trigger or button is ready and a score manager off until the
    // creative signals say otherwise; every other piece keeps 2 and 1.
    const int32_t Signal = ZorvCreativeSignals::KindOf(Path);
    if (Signal == 1 || Signal == 2) DeviceCurrentState = 0;
    if (Signal == 4) ScoreManagerEnabled = 0;
}

UZorvAbilitySystemComponent* ABuildingActor::EnsureAbilitySystemComponent(bool bCreateAttributeSet)
{
    const EObjectFlags Flags = HasNativeAbilitySubobjects() ? NativeSubObjectFlags : SubObjectFlags;
    if (bCreateAttributeSet && AttributeSet == nullptr)
        AttributeSet = BuildingNewSubObject<UZorvBuildingActorSet>(
            *this, FName("BuildingAttributeSet"), HasNativeBuildingAttributeSet() ? Flags : SubObjectFlags);
    if (AbilitySystem != nullptr)
    {
        std::vector<UObject*>& Sets = AbilitySystem->SpawnedAttributes;
        if (AttributeSet != nullptr && std::find(Sets.begin(), Sets.end(), AttributeSet) == Sets.end())
            Sets.push_back(AttributeSet);
    }
    else
    {
        const std::string_view SystemName = NativeAbilitySystemName();
        AbilitySystem = BuildingNewSubObject<UZorvAbilitySystemComponent>(
            *this, SystemName.empty() ? FName() : FName(SystemName), Flags);
        AbilitySystem->OwnerActor = this;
        AbilitySystem->AvatarActor = this;
        if (AttributeSet != nullptr) AbilitySystem->SpawnedAttributes.push_back(AttributeSet);
        for (const std::string_view ExtraName : NativeExtraAttributeSetNames())
            AbilitySystem->SpawnedAttributes.push_back(
                BuildingNewSubObject<UZorvAttributeSet>(*this, FName(ExtraName), Flags));
    }
    SyncAttributeSet();
    return AbilitySystem;
}

UBuildingStaticMeshComponent* ABuildingActor::GetOrCreateMeshComponent()
{
    if (MeshComponent == nullptr)
        MeshComponent =
            BuildingNewSubObject<UBuildingStaticMeshComponent>(*this, FName("StaticMeshComponent0"), NativeSubObjectFlags);
    return MeshComponent;
}

void ABuildingActor::InitializeLevelActorHitPoints(int32_t HitPoints)
{
    if (HitPoints <= 0 || Health != MaxHealth) return;
    MaxHealth = Health = HitPoints;
    SyncAttributeSet();
}

void ABuildingActor::SetMirrored(bool bInMirrored)
{
    bMirrored = bInMirrored;
    Scale3D = FVector{bInMirrored ? -std::fabs(Scale3D.X) : std::fabs(Scale3D.X), Scale3D.Y, Scale3D.Z};
}

int32_t ABuildingActor::SignalKind() const
{
    int8_t Kind = CachedSignalKind.load(std::memory_order_relaxed);
    if (Kind < 0)
    {
        std::optional<std::string_view> Path;
        if (Class != nullptr && Class->ClassPath) Path = *Class->ClassPath;
        Kind = int8_t(ZorvCreativeSignals::KindOf(Path));
        CachedSignalKind.store(Kind, std::memory_order_relaxed);
    }
    return Kind;
}

void ABuildingActor::SyncAttributeSet()
{
    PublishedHealth = Health;
    LastPublishTime = LastRampTickTime;
    if (AttributeSet == nullptr) return;
    UZorvHealthSet::Set(*AttributeSet, UZorvHealthSet::EAttribute::Health, static_cast<float>(Health));
    UZorvHealthSet::Set(*AttributeSet, UZorvHealthSet::EAttribute::MaxHealth, static_cast<float>(MaxHealth));
}

const FBuildingSettings& ABuildingActor::Settings() const
{
    if (CachedSettings != nullptr) return *CachedSettings;
    UWorld* World = GetWorld();
    const FBuildingSettings& Values = FBuildingSettings::Of(World);
    // Kept only once the actor is in a world: one made outside any may still join one.
    if (World != nullptr) CachedSettings = &Values;
    return Values;
}

const FBuildingHullSet& ABuildingActor::HullSet() const
{
    if (CachedHullSet == nullptr) CachedHullSet = &ZorvBuildingHulls::For(ClassShortName);
    return *CachedHullSet;
}

// ---- Health ramps, damage and destruction ---------------------------------------------------

float ABuildingActor::BuildInStartHealthPct() const
{
    const std::optional<float>& Pct = Settings().StartHealthPct;
    return Pct ? *Pct : ZorvBuildingAttributes::InitialHealthPercent(Material);
}

uint8_t ABuildingActor::PlacementAnim() const
{
    return Settings().PlacementAnim;
}

uint8_t ABuildingActor::RepairAnim() const
{
    return Settings().RepairAnim;
}

void ABuildingActor::StartHardening(int32_t Target, float Now, float Duration)
{
    bUnderConstruction = true;
    BuildingAnimation = bIsInitiallyBuilding ? PlacementAnim() : RepairAnim();
    RampStartTime = Now;
    RampEndTime = Now + std::max(Duration, 0.0f);
    RampStartHealth = Health;
    RampTargetHealth = Target;
    SyncAttributeSet();
}

void ABuildingActor::BeginConstruction(float Now)
{
    bIsInitiallyBuilding = true;
    // A float32 product, truncated: a 500-health metal wall starts at 110.
    Health = std::max(1, BuildingTruncate(static_cast<float>(MaxHealth) * BuildInStartHealthPct()));
    StartHardening(MaxHealth, Now, HardenTime);
    // A player's build request leads here: the line is within the peer-line budget.
    Log::FormatFromPeer("ABuildingActor.BeginConstruction: {} anim={}s harden={}s {}->{} HP (t={} -> {})",
                        Name.ToString(), FormatFixed(BuildTime, 2), FormatFixed(HardenTime, 1), Health, MaxHealth,
                        FormatFixed(Now, 1), FormatFixed(RampEndTime, 1));
}

bool ABuildingActor::BeginRepair(int32_t Target, float Now)
{
    const int32_t Clamped = std::clamp(Target, 0, std::max(MaxHealth, 0));
    if (Health <= 0 || Clamped <= Health) return false;
    const float Share = MaxHealth <= 0 ? 1.0f : static_cast<float>(Health) / static_cast<float>(MaxHealth);
    const float Span = 1.0f - BuildInStartHealthPct();
    // The missing share measured against the build-in ramp's own span.
    const float Part = Span <= 0.0f ? 1.0f : std::clamp((1.0f - Share) / Span, 0.0f, 1.0f);
    bUnderRepair = true;
    bIsInitiallyBuilding = false;
    StartHardening(Clamped, Now, HardenTime * Part);
    return true;
}

bool ABuildingActor::InheritEditedHealth(const ABuildingActor& Old, float Now)
{
    const float OldShare = BuildingHealthShare(Old.Health, Old.MaxHealth);
    const float TargetShare = Old.bUnderConstruction && Old.RampEndTime > Now
                                  ? BuildingHealthShare(Old.RampTargetHealth, Old.MaxHealth)
                                  : OldShare;
    const int32_t Top = std::max(MaxHealth, 1);
    const int32_t Target = std::clamp(BuildingRoundHalfEven(static_cast<float>(MaxHealth) * TargetShare), 1, Top);
    bIsInitiallyBuilding = true;
    Health = std::clamp(BuildingRoundHalfEven(static_cast<float>(MaxHealth) * OldShare * BuildInStartHealthPct()), 1,
                        Target);
    StartHardening(Target, Now, HardenTime);
    Log::FormatFromPeer("ABuildingActor.InheritEditedHealth: {} {}->{} HP over {}s (old {}/{})", Name.ToString(),
                        Health, Target, FormatFixed(HardenTime, 1), Old.Health, Old.MaxHealth);
    return true;
}

bool ABuildingActor::TickConstruction(float Now)
{
    if (!bUnderConstruction) return false;
    LastRampTickTime = Now;
    if (Now >= RampEndTime)
    {
        bUnderConstruction = bUnderRepair = bIsInitiallyBuilding = false;
        BuildingAnimation = 0;
        Health = RampTargetHealth;
        SyncAttributeSet();
        return false;
    }
    const float Span = RampEndTime - RampStartTime;
    const float Progress = Span <= 0.0f ? 1.0f : (Now - RampStartTime) / Span;
    const float Ramped =
        static_cast<float>(RampStartHealth) + static_cast<float>(RampTargetHealth - RampStartHealth) * Progress;
    Health = std::clamp(BuildingTruncate(Ramped), 1, std::max(MaxHealth, 1));
    if (Now - LastPublishTime >= Settings().PublishInterval) SyncAttributeSet();
    return true;
}

void ABuildingActor::OnDamaged(int32_t Amount, float Now)
{
    if (bDestroyed || bUnderConstruction) return;
    DamageCueMagnitude = static_cast<float>(Amount);
    BuildingAnimation = 2;
    DamageFlashEndTime = Now + 0.35f;
}

bool ABuildingActor::ApplyDamage(int32_t Amount)
{
    const int32_t Kind = SignalKind();
    if (Kind == 1 || Kind == 2 || Kind == 4)
    {
        // Signal devices route damage to their signal; their health stays.
        if (Amount > 0 && !bBypassInvulnerability)
            if (UWorld* World = GetWorld()) ZorvCreativeSignals::OnDamaged(*World, *this);
        return false;
    }
    if (Health <= 0 || Amount <= 0) return false;
    if (!bBypassInvulnerability)
        if (UWorld* World = GetWorld(); World != nullptr && ZorvCreativeDevices::Invulnerable(*World, *this))
            return false;
    Health = std::max(0, Health - Amount);
    if (bUnderConstruction)
    {
        // The ramp goes on from the damaged level.
        RampStartHealth = std::max(0, RampStartHealth - Amount);
        RampTargetHealth = std::max(1, RampTargetHealth - Amount);
    }
    SyncAttributeSet();
    return Health <= 0;
}

bool ABuildingActor::MarkDestroyed()
{
    if (bDestroyed) return false;
    bDestroyed = true;
    bUnderConstruction = false;
    bIsInitiallyBuilding = false;
    DamageFlashEndTime = 0.0f;
    BuildingAnimation = 3;
    Health = 0;
    SyncAttributeSet();
    ZorvVehicleShots::ReleaseHooksOn(*this);
    if (ZorvCreativeBarrels::IsBarrel(*this)) ZorvCreativeBarrels::OnDestroyed(*this);
    return true;
}

} // namespace vorel
