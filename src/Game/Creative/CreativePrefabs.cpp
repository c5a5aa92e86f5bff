#include "Game/Creative/CreativePrefabs.h"

#include "Core/ClassArray.h"
#include "Core/ExactClass.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Core/ProgramFolder.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeBarrels.h"
#include "Game/Creative/CreativeContentRows.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeFileText.h"
#include "Data/CreativeKnobs.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativeSettings.h"
#include "Physics/CollisionSettings.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <tuple>
#include <typeinfo>
#include <unordered_set>

namespace vorel
{

namespace
{

constexpr std::string_view BarrelSuffix = "ExplosiveBarrel_GBA_C";
constexpr std::string_view PartListName = "CreativePrefabs.tsv";
constexpr uint8_t NoBuildingType = 12;

bool EndsWithCaseFold(std::string_view Text, std::string_view Suffix)
{
    return Text.size() >= Suffix.size() && FCaseFoldEqual{}(Text.substr(Text.size() - Suffix.size()), Suffix);
}



// To the nearest whole number, halves to the even one (the default rounding
// mode, which the program never changes).
float NearestEven(float Value) { return std::nearbyint(Value); }

const std::unordered_map<std::string_view, const FCreativePrefabRow*, FCaseFoldHash, FCaseFoldEqual>& PrefabIndex()
{
    static const auto Index = [] {
        std::unordered_map<std::string_view, const FCreativePrefabRow*, FCaseFoldHash, FCaseFoldEqual> Made;
        for (const FCreativePrefabRow& Row : GCreativePrefabRows) Made.emplace(Row.Key, &Row);
        return Made;
    }();
    return Index;
}

const std::unordered_map<std::string_view, ZorvCreativePrefabs::FPrefab, FCaseFoldHash, FCaseFoldEqual>& Prefabs()
{
    static const auto Table = [] {
        std::unordered_map<std::string_view, ZorvCreativePrefabs::FPrefab, FCaseFoldHash, FCaseFoldEqual> Made;
        for (const FCreativePrefabRow& Row : GCreativePrefabRows)
            Made.emplace(Row.Key, ZorvCreativePrefabs::FPrefab{std::string(Row.Level), std::string(Row.Playset),
                                                               Row.SizeX, Row.SizeY, Row.SizeZ, Row.DefaultYaw});
        return Made;
    }();
    return Table;
}

// The actor kinds of the part list that the server places, with their
// building type; pillars and corners are placed untyped.
const std::unordered_map<std::string_view, uint8_t>& BuildingKinds()
{
    static const std::unordered_map<std::string_view, uint8_t> Kinds{
        {"BuildingWall", 0},          {"BuildingFloor", 1},
        {"BuildingRoof", 6},          {"BuildingStairs", 5},
        {"BuildingPillar", 12},       {"BuildingCorner", 12},
        {"BuildingProp", 12},         {"BuildingPropWall", 12},
        {"BuildingPropCorner", 12},   {"BuildingPropSimpleInteract", 12},
        {"BuildingContainer", 12},    {"BuildingDeco", 12},
        {"BuildingSMActor", 12},
    };
    return Kinds;
}

// The part lists of the process: loaded once, under the lock, by the first
// Parts call; only read afterwards.
struct FPartListStore
{
    std::mutex Lock;
    bool bLoaded = false;
    ZorvCreativePrefabs::FPartLists Lists;
    std::optional<std::string> Path;
};
FPartListStore& PartListStore()
{
    static FPartListStore Instance;
    return Instance;
}

// Class paths whose spawn failure was already logged: several worlds may
// fail on the same path from their own tick threads, and it is logged once.
// Bounded by the class paths the part lists and saves name.
struct FFailedClassPaths
{
    std::mutex Lock;
    std::unordered_set<std::string> Paths;
};
FFailedClassPaths& FailedClassPaths()
{
    static FFailedClassPaths Instance;
    return Instance;
}
// Saves name class paths that players' pieces had, so a hostile save could
// name many; past this many the failures are no longer logged.
constexpr size_t MaxFailedClassPaths = 4096;

bool FirstFailureOf(std::string_view ClassPath)
{
    FFailedClassPaths& Failed = FailedClassPaths();
    std::lock_guard Guard(Failed.Lock);
    if (Failed.Paths.size() >= MaxFailedClassPaths) return false;
    return Failed.Paths.emplace(ClassPath).second;
}

bool IsFile(const std::string& Path)
{
    std::error_code Error;
    return !Path.empty() && std::filesystem::is_regular_file(Path, Error);
}

std::string JoinFolder(std::string_view Folder, std::string_view Name)
{
    std::string Joined(Folder);
    if (Joined.empty() || Joined.back() != '/') Joined += '/';
    Joined += Name;
    return Joined;
}

std::optional<std::string> FindPartList(UWorld& World)
{
    if (const std::optional<std::string>& Set = World.Options[CreativeSettings::Prefabs]; Set && IsFile(*Set))
        return *Set;
    if (const std::optional<std::string>& Map = World.Options[CollisionSettings::HeightMap]; Map && !Map->empty())
    {
        const size_t Slash = Map->rfind('/');
        const std::string Candidate =
            Slash == std::string::npos ? std::string(PartListName) : JoinFolder(Map->substr(0, Slash), PartListName);
        if (IsFile(Candidate)) return Candidate;
    }
    if (const std::string Beside = JoinFolder(ProgramFolder().string(), PartListName); IsFile(Beside)) return Beside;
    if (IsFile(std::string(PartListName))) return std::string(PartListName);
    return std::nullopt;
}

bool IsScaled(const FVector& Scale)
{
    return std::fabs(std::fabs(Scale.X) - 1.0f) > 0.01f || std::fabs(std::fabs(Scale.Y) - 1.0f) > 0.01f ||
           std::fabs(Scale.Z - 1.0f) > 0.01f;
}


} // namespace

std::string ZorvCreativePrefabs::FPrefab::ToString() const
{
    return fmt::format("FPrefab {{ Level = {}, Playset = {}, SizeX = {}, SizeY = {}, SizeZ = {}, DefaultYaw = {} }}",
                       Level, Playset, SizeX, SizeY, SizeZ, DefaultYaw);
}

std::string ZorvCreativePrefabs::FPart::ToString() const
{
    return fmt::format("FPart {{ ClassPath = {}, Local = {}, Type = {}, Scale = {}, Trap = {}, Options = {} }}",
                       ClassPath, Local.ToString(), Type, Scale.ToString(), Trap, Options ? *Options : "null");
}

// ---- The prefab table and placing -----------------------------------------------------------

const ZorvCreativePrefabs::FPrefab* ZorvCreativePrefabs::Find(std::string_view ItemName)
{
    const auto& Table = Prefabs();
    const auto Found = Table.find(ItemName);
    return Found == Table.end() ? nullptr : &Found->second;
}

size_t ZorvCreativePrefabs::PrefabCount() { return Prefabs().size(); }

bool ZorvCreativePrefabs::Handles(std::optional<std::string_view> ItemName)
{
    if (!ItemName) return false;
    return PrefabIndex().contains(*ItemName) || ContainsCaseFold(*ItemName, "PlaysetGrenade");
}

int32_t ZorvCreativePrefabs::CardinalDirection(const APawn* Pawn)
{
    const float Yaw = Pawn != nullptr ? Pawn->Rotation.Yaw : 0.0f;
    const float Radians = Yaw * (3.14159265358979323846f / 180.0f);
    const float C = std::cos(Radians);
    const float S = std::sin(Radians);
    if (std::fabs(C) >= std::fabs(S)) return C >= 0.0f ? 0 : 2;
    return S >= 0.0f ? 1 : 3;
}

void ZorvCreativePrefabs::Place(UWorld& World, const FVector& Rest, APawn* Thrower, std::string_view ItemName)
{
    const FPrefab* Prefab = Find(ItemName);
    if (Prefab == nullptr)
    {
        Log::FormatFromPeer("ZorvCreativePrefabs: {} landed, but its playset's level is not known (not found by name "
                            "in the paks) - nothing placed.",
                            ItemName);
        return;
    }
    APlayerController* Controller =
        Thrower != nullptr ? ExactClass::AsExactly<APlayerController>(Thrower->Controller.Get()) : nullptr;
    if (Controller == nullptr || !Controller->bIsCreativeModeEnabled ||
        !ZorvCreative::OwnIslandContains(World, *Controller, Rest))
    {
        Log::FormatFromPeer("ZorvCreativePrefabs: {} landed at {} outside its thrower's own island - nothing placed.",
                            ItemName, Rest.ToString());
        return;
    }
    const FPartLists& Lists = Parts(World);
    const auto Found = Lists.find(Prefab->Level);
    if (Found == Lists.end() || Found->second == nullptr || Found->second->empty())
    {
        Log::FormatFromPeer("ZorvCreativePrefabs: {} landed, but there is no part list for {} ({}) - nothing placed.",
                            ItemName, Prefab->Level,
                            PartListPath() ? "the level has no building actors"
                                           : "CreativePrefabs.tsv was not found - set CREATIVE_PREFABS");
        return;
    }
    FCreativeTransform Origin;
    Origin.Translation = {NearestEven(Rest.X / 512.0f) * 512.0f, NearestEven(Rest.Y / 512.0f) * 512.0f,
                          NearestEven(Rest.Z / 384.0f) * 384.0f};
    const float Yaw = Prefab->DefaultYaw + YawOffsets[size_t(CardinalDirection(Thrower))];
    Origin.Rotation = FCreativeTransform::ToQuat(FRotator{0.0f, Yaw, 0.0f});
    Enqueue(World, ItemName, Found->second, Origin, Controller->PlayerState.Get());
    Log::FormatFromPeer("ZorvCreativePrefabs: {} placed {} - {} part(s) of {} ({}x{}x{} tiles) at {} (rested at {}).",
                        Controller->Name.ToString(), ItemName, Found->second->size(), Prefab->Level, Prefab->SizeX,
                        Prefab->SizeY, Prefab->SizeZ, Origin.ToString(), Rest.ToString());
}

// ---- The spawn queue ------------------------------------------------------------------------

void ZorvCreativePrefabs::Enqueue(UWorld& World, std::string_view Name, FPartList Parts,
                                  const FCreativeTransform& Origin, APlayerState* Placer)
{
    FState& State = World.GetSubsystem<FState>();
    ++State.JobCounter;
    State.Jobs.push_back(FJob{fmt::format("{} #{}", Name, State.JobCounter),
                              Parts ? std::move(Parts) : std::make_shared<const std::vector<FPart>>(), Placer, 0, 0,
                              Origin});
}

int32_t ZorvCreativePrefabs::PendingOn(UWorld& World, int32_t Plot)
{
    const FState& State = World.GetSubsystem<FState>();
    return int32_t(std::count_if(State.Jobs.begin(), State.Jobs.end(), [Plot](const FJob& Job) {
        return ZorvCreative::PlotContains(Plot, Job.Origin.Translation);
    }));
}

int32_t ZorvCreativePrefabs::CancelPendingOn(UWorld& World, int32_t Plot)
{
    FState& State = World.GetSubsystem<FState>();
    const size_t Before = State.Jobs.size();
    std::erase_if(State.Jobs,
                  [Plot](const FJob& Job) { return ZorvCreative::PlotContains(Plot, Job.Origin.Translation); });
    return int32_t(Before - State.Jobs.size());
}

bool ZorvCreativePrefabs::AnyPending(UWorld& World) { return !World.GetSubsystem<FState>().Jobs.empty(); }

void ZorvCreativePrefabs::Tick(UWorld& World)
{
    FState& State = World.GetSubsystem<FState>();
    if (State.Jobs.empty()) return;
    BuildingStructuralSupportSystem& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
    int32_t Budget = PartsPerTick;
    while (!State.Jobs.empty())
    {
        // Spawning never reaches the queue (only Enqueue and the cancel do,
        // from the tick thread outside this loop), so the front stays put.
        FJob& Job = State.Jobs.front();
        const int32_t Count = int32_t(Job.Parts->size());
        while (Budget > 0 && Job.Next < Count)
        {
            const FPart& Part = (*Job.Parts)[size_t(Job.Next)];
            ++Job.Next;
            --Budget;
            if (Spawn(World, Support, Part, Job.Origin, Job.Placer.Get())) ++Job.Spawned;
        }
        if (Job.Next < Count) return;
        Log::Format("ZorvCreativePrefabs: {} is up - {}/{} part(s) spawned.", Job.Name, Job.Spawned, Count);
        State.Jobs.pop_front();
        if (Budget <= 0) return;
    }
}

int32_t ZorvCreativePrefabs::BarrelStartingHealth(UWorld& World, const ABuildingActor& Barrel, std::string_view ClassPath)
{
    const size_t Dot = ClassPath.rfind('.');
    const std::string_view Short = Dot == std::string_view::npos ? ClassPath : ClassPath.substr(Dot + 1);
    std::optional<std::string> Value;
    if (const std::optional<std::string> Stored =
            ZorvCreativeOptions::OptionText(World, Barrel, "StartingHealthSetting"))
        Value = ZorvCreativeKnobs::Stored(Short, "StartingHealthSetting", *Stored);
    else if (const auto Defaults = ZorvCreativeKnobs::DefaultsFor(Barrel))
        if (const auto Found = Defaults->find("StartingHealthSetting"); Found != Defaults->end()) Value = Found->second;
    const std::optional<float> Parsed = Value ? FInvariantNumber::ParseFloat(*Value) : std::nullopt;
    const float Health = Parsed && std::isfinite(*Parsed) ? *Parsed : 1.0f;
    return Health >= 2147483647.0f ? INT32_MAX : Health <= -2147483648.0f ? INT32_MIN : int32_t(Health);
}

void ZorvCreativePrefabs::ApplyOptions(UWorld& World, AActor& Actor, const std::optional<std::string>& Options)
{
    if (!Options || Options->empty()) return;
    const std::vector<std::pair<std::string, std::string>> Rest =
        ZorvCreativeDevices::RestoreSaved(World, Actor, ZorvCreativeOptions::Decode(Options));
    ZorvCreativeOptions::Set(World, Actor, Rest);
}

bool ZorvCreativePrefabs::Spawn(UWorld& World, BuildingStructuralSupportSystem& Support, const FPart& Part,
                                const FCreativeTransform& Origin, APlayerState* Placer)
{
    const FCreativeTransform Placed = FCreativeTransform::Then(Part.Local, Origin);
    const FVector Location = FCreativeTransform::Location(Placed);
    const FRotator Rotation = FCreativeTransform::Rotator(Placed);
    try
    {
        if (Part.Trap)
        {
            if (Placer == nullptr) return false;
            ABuildingActor* Floor = Support.FindAt(Location, 1, Rotation.Yaw);
            ABuildingTrap* Trap = nullptr;
            const bool bPlaced = ZorvTrapSystem::PlaceLevelTrap(World, Placer, Part.ClassPath, Location, Rotation,
                                                                Floor, Trap);
            if (bPlaced && Trap != nullptr) ApplyOptions(World, *Trap, Part.Options);
            return bPlaced;
        }
        if (EndsWithCaseFold(Part.ClassPath, BarrelSuffix))
        {
            ABuildingActor* Barrel = ZorvCreativeBarrels::Spawn(World, Part.ClassPath, Location, Rotation, Placer);
            if (Barrel == nullptr) return false;
            if (Part.Options && !Part.Options->empty())
            {
                ApplyOptions(World, *Barrel, Part.Options);
                const int32_t Health = BarrelStartingHealth(World, *Barrel, Part.ClassPath);
                if (Health > 0 && Health != Barrel->MaxHealth) Barrel->InitializeLevelActorHitPoints(Health);
            }
            return true;
        }
        UClass* Class = Part.Type == 0 ? GUClassArray::StaticClassForPath<ABuildingWall>(Part.ClassPath)
                                       : GUClassArray::StaticClassForPath<ABuildingActor>(Part.ClassPath);
        FActorSpawnParameters Params;
        Params.ObjectFlags = 64;
        auto* Piece = dynamic_cast<ABuildingActor*>(World.SpawnActor(Class, Params));
        if (Piece == nullptr) return false;
        Piece->SetActorLocation(Location);
        Piece->Rotation = Rotation;
        Piece->Scale3D = Part.Scale;
        if (Part.Scale.X < 0.0f) Piece->SetMirrored(true);
        Piece->InitializeFromClass(*Class);
        Piece->BuildingType = EZorvBuildingType(Part.Type);
        Piece->Team = Placer != nullptr ? std::optional<uint8_t>(Placer->TeamIndex) : std::nullopt;
        Piece->bPlacedByTool = true;
        if (Part.Type != NoBuildingType)
        {
            Piece->PlacedLocation = Location;
            Piece->PlacedYaw = Rotation.Yaw;
            Support.Register(*Piece, false, false);
        }
        ApplyOptions(World, *Piece, Part.Options);
        Piece->SetReplicates(true);
        return true;
    }
    catch (const std::exception& Error)
    {
        if (FirstFailureOf(Part.ClassPath))
            Log::Format("ZorvCreativePrefabs: could not spawn {} - {}: {}", Part.ClassPath, typeid(Error).name(),
                        Error.what());
        return false;
    }
}

// ---- The part list file ---------------------------------------------------------------------

std::optional<FVector> ZorvCreativePrefabs::Triple(std::string_view Text)
{
    const std::vector<std::string_view> Pieces = CreativeFileText::Split(Text, ',');
    if (Pieces.size() != 3) return FVector{0.0f, 0.0f, 0.0f};
    float Values[3];
    for (size_t I = 0; I < 3; ++I)
    {
        const std::optional<float> Value = FInvariantNumber::ParseFloat(Pieces[I]);
        if (!Value) return std::nullopt;
        Values[I] = *Value;
    }
    return FVector{Values[0], Values[1], Values[2]};
}

bool ZorvCreativePrefabs::AlignToGrid(std::vector<FPart>& Parts)
{
    const auto Remainder = [](float Value, float Modulus) {
        const float R = std::fmod(Value, Modulus);
        return R < 0.0f ? R + Modulus : R;
    };
    std::map<std::tuple<float, float, float>, int32_t> Offsets;
    int32_t Counted = 0;
    for (const FPart& Part : Parts)
    {
        if (Part.Type == NoBuildingType) continue;
        const FRotator R = FCreativeTransform::Rotator(Part.Local);
        if (std::fabs(R.Pitch) > 0.5f || std::fabs(R.Roll) > 0.5f) continue;
        const float Quarter = R.Yaw / 90.0f;
        const float Whole = NearestEven(Quarter);
        if (std::fabs(Quarter - Whole) > 0.01f) continue;
        const bool bCrosswise = std::fmod(std::fabs(Whole), 2.0f) == 1.0f;
        const FVector& T = Part.Local.Translation;
        const float RX = NearestEven(Remainder(T.X - (bCrosswise ? 256.0f : 0.0f) + 256.0f, 512.0f) - 256.0f);
        const float RY = NearestEven(Remainder(T.Y - (bCrosswise ? 0.0f : 256.0f) + 256.0f, 512.0f) - 256.0f);
        const float RZ = NearestEven(Remainder(T.Z + 192.0f, 384.0f) - 192.0f);
        // +0 so that a -0 offset counts with 0.
        ++Offsets[{RX + 0.0f, RY + 0.0f, RZ + 0.0f}];
        ++Counted;
    }
    if (Counted <= 3) return false;
    const auto Most = std::max_element(Offsets.begin(), Offsets.end(),
                                       [](const auto& A, const auto& B) { return A.second < B.second; });
    const auto [OX, OY, OZ] = Most->first;
    if ((OX == 0.0f && OY == 0.0f && OZ == 0.0f) || Counted >= 2 * Most->second) return false;
    for (FPart& Part : Parts)
    {
        FVector& T = Part.Local.Translation;
        T = {T.X - OX, T.Y - OY, T.Z - OZ};
    }
    return true;
}

ZorvCreativePrefabs::FPartListRead ZorvCreativePrefabs::ReadPartList(std::string_view Text)
{
    FPartListRead Read;
    if (Text.starts_with("\xEF\xBB\xBF")) Text.remove_prefix(3);
    // The lists in the order their names were first stored, for the alignment.
    std::vector<std::string> Order;
    std::unordered_map<std::string, std::vector<FPart>, FCaseFoldHash, FCaseFoldEqual> Building;
    std::vector<FPart>* Open = nullptr;
    size_t Start = 0;
    while (Start <= Text.size())
    {
        size_t End = Text.find_first_of("\r\n", Start);
        if (End == std::string_view::npos) End = Text.size();
        const std::string_view Line = Text.substr(Start, End - Start);
        Start = End + (End < Text.size() && Text[End] == '\r' && End + 1 < Text.size() && Text[End + 1] == '\n' ? 2 : 1);
        if (Line.size() >= 2 && Line[0] == '#' && Line[1] == ' ')
        {
            const std::string Name(FInvariantNumber::Trim(Line.substr(2)));
            auto [Found, bNew] = Building.try_emplace(Name);
            if (bNew) Order.push_back(Name);
            Found->second.clear();
            Open = &Found->second;
            continue;
        }
        if (Open == nullptr) continue;
        const std::vector<std::string_view> Fields = CreativeFileText::Split(Line, '\t');
        if (Fields.size() < 5) continue;
        const std::string_view Kind = Fields[4];
        FPart Part;
        if (Kind.starts_with("BuildingTrap") && ZorvTraps::ForActorClass(Fields[0]) != nullptr)
            Part.Trap = true;
        else if (!EndsWithCaseFold(Fields[0], BarrelSuffix))
        {
            const auto Found = BuildingKinds().find(Kind);
            if (Found == BuildingKinds().end())
            {
                ++Read.LeftOut;
                continue;
            }
            Part.Type = Found->second;
        }
        const std::optional<FVector> Location = Triple(Fields[1]);
        const std::optional<FVector> Rotation = Triple(Fields[2]);
        const std::optional<FVector> Scale = Triple(Fields[3]);
        // The generator never writes a number that does not read; a row
        // with one is skipped rather than placed somewhere made up.
        if (!Location || !Rotation || !Scale) continue;
        Part.ClassPath = std::string(Fields[0]);
        Part.Local.Rotation = FCreativeTransform::ToQuat(FRotator{Rotation->X, Rotation->Y, Rotation->Z});
        Part.Local.Translation = *Location;
        Part.Scale = *Scale;
        if (IsScaled(Part.Scale)) ++Read.Scaled;
        Open->push_back(std::move(Part));
        ++Read.PartsRead;
    }
    for (const std::string& Name : Order)
    {
        std::vector<FPart>& List = Building[Name];
        if (AlignToGrid(List)) ++Read.Shifted;
        Read.Lists.emplace(Name, std::make_shared<const std::vector<FPart>>(std::move(List)));
    }
    return Read;
}

const ZorvCreativePrefabs::FPartLists& ZorvCreativePrefabs::Parts(UWorld& World)
{
    FPartListStore& Lists = PartListStore();
    std::lock_guard Guard(Lists.Lock);
    if (Lists.bLoaded) return Lists.Lists;
    Lists.bLoaded = true;
    Lists.Path = FindPartList(World);
    if (!Lists.Path)
    {
        Log::Line("ZorvCreativePrefabs: CreativePrefabs.tsv not found (CREATIVE_PREFABS, the baked map data's folder, "
                  "beside the binary) - prefabs cannot be placed. Tools/CreativeItems/gen_creative_prefabs makes it.");
        return Lists.Lists;
    }
    std::ifstream File(*Lists.Path, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    FPartListRead Read = ReadPartList(Text.str());
    Lists.Lists = std::move(Read.Lists);
    Log::Format("ZorvCreativePrefabs: {} prefab level(s), {} part(s) from {} ({} non-building actor(s) left out; {} "
                "part(s) are scaled in their level; {} level(s) shifted onto the build grid).",
                Lists.Lists.size(), Read.PartsRead, *Lists.Path, Read.LeftOut, Read.Scaled, Read.Shifted);
    return Lists.Lists;
}

std::optional<std::string> ZorvCreativePrefabs::PartListPath()
{
    FPartListStore& Lists = PartListStore();
    std::lock_guard Guard(Lists.Lock);
    return Lists.Path;
}

} // namespace vorel
