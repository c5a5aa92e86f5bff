#include "Game/Creative/CreativeSaves.h"

#include "Core/ErederIzuravi.h"
#include "Core/ExactClass.h"
#include "Core/LocalFiles.h"
#include "Core/Log.h"
#include "Core/ObjectPathName.h"
#include "Core/PeerText.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeBarrels.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeFileText.h"
#include "Game/Creative/CreativeIslands.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativeSettings.h"
#include "Net/IpNetDriver.h"
#include "Net/NetDriver.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

namespace vorel
{

namespace
{

namespace fs = std::filesystem;

bool IsSafeUnit(char32_t Unit)
{
    if (Unit == '-' || Unit == '_') return true;
    if (Unit < 0x80) return (Unit >= '0' && Unit <= '9') || (Unit >= 'a' && Unit <= 'z') || (Unit >= 'A' && Unit <= 'Z');
    // A surrogate (half of a character beyond the basic plane) is no letter.
    if (Unit >= 0xD800 && Unit <= 0xDFFF) return false;
    const locale_t Locale = CreativeFileText::Utf8Classes();
    return Locale != locale_t(0) && (iswalpha_l(wint_t(Unit), Locale) || iswdigit_l(wint_t(Unit), Locale));
}

std::optional<std::string_view> BuildingTypeName(uint8_t Type)
{
    switch (Type)
    {
    case 0: return "Wall";
    case 1: return "Floor";
    case 2: return "Corner";
    case 5: return "Stairs";
    case 6: return "Roof";
    case 7: return "Pillar";
    case 12: return "None";
    default: return std::nullopt;
    }
}

// Placed devices the trap table once knew under class names of their own,
// by the device class each is now: the checkpoint pad and the two item
// devices.
constexpr std::pair<std::string_view, std::string_view> RenamedDeviceClasses[] = {
    {"Device_Floor_Checkpoint_C", "Device_Floor_PlayerCheckpoint_C"},
    {"Device_Floor_ItemSpawner_C", "Trap_Floor_Minigame_Spawner_C"},
    {"Device_Floor_StartingInventory_C", "Trap_Floor_GameStartingInventory_C"},
};

// A saved trap's class as the trap table has it now. A save written before
// a device class was renamed, or moved to another package (the trigger and
// the button), still names the older path, and a path the trap table lacks
// would place nothing: read, each is the device it was.
std::string CurrentTrapClass(std::string ClassPath)
{
    if (ZorvTraps::ForActorClass(ClassPath) != nullptr) return ClassPath;
    std::string_view Short = ObjectNameOfPath(ClassPath);
    for (const auto& [Old, New] : RenamedDeviceClasses)
        if (FCaseFoldEqual{}(Short, Old)) Short = New;
    for (const FTrapDef& Def : ZorvTraps::Defs())
        if (FCaseFoldEqual{}(ObjectNameOfPath(Def.ActorClass), Short)) return Def.ActorClass;
    return ClassPath;
}

// Field 5: "Trap", a member name or a number of the byte range.
void ReadBuildingType(std::string_view Field, ZorvCreativePrefabs::FPart& Part)
{
    Part.Type = 12;
    Part.Trap = false;
    if (Field == "Trap")
    {
        Part.Trap = true;
        return;
    }
    for (uint8_t Type : {0, 1, 2, 5, 6, 7, 12})
        if (BuildingTypeName(Type) == Field)
        {
            Part.Type = Type;
            return;
        }
    if (const std::optional<int32_t> Number = FInvariantNumber::ParseInt32(Field); Number && *Number >= 0 && *Number <= 255)
        Part.Type = uint8_t(*Number);
}

// A unique temporary name per write: the worlds of one process share the
// folder, and the same account can be saved by two of them at once.
std::string TemporaryNameFor(const std::string& Path)
{
    static std::atomic<uint64_t> Counter{0};
    return fmt::format("{}.{}.{}.tmp", Path, getpid(), Counter.fetch_add(1, std::memory_order_relaxed));
}

std::string Problem(std::string_view Kind, std::string_view Message) { return fmt::format("{}: {}", Kind, Message); }

int32_t PlotNumber(int32_t Plot) { return Plot + 1; }

const FVector& CentreOf(int32_t Plot)
{
    return ZorvCreative::Plots()[size_t(Plot)].VolumeAt;
}

bool IsSavedClass(const ABuildingActor& Actor)
{
    return ExactClass::IsExactly<ABuildingActor>(&Actor) || ExactClass::IsExactly<ABuildingWall>(&Actor) ||
           ExactClass::IsExactly<ABuildingTrap>(&Actor) || ZorvCreativeBarrels::IsBarrel(Actor);
}

bool IsSaved(const ABuildingActor& Actor)
{
    return !Actor.bDestroyed && !Actor.bActorIsBeingDestroyed && Actor.bPlayerPlaced && Actor.bHasLocation &&
           IsSavedClass(Actor);
}

// Takes the actors out of structural support and destroys them.
int32_t ClearActors(UWorld& World, const std::vector<ABuildingActor*>& Actors)
{
    BuildingStructuralSupportSystem& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
    for (ABuildingActor* Actor : Actors)
    {
        Support.Unregister(*Actor);
        Actor->Destroy();
    }
    return int32_t(Actors.size());
}

} // namespace

// ---- Folder and names -----------------------------------------------------------------------

bool ZorvCreativeSaves::Enabled(const UWorld& World) { return World.Options[CreativeSettings::Saves]; }

std::string ZorvCreativeSaves::Folder(const UWorld& World)
{
    if (const std::optional<std::string>& Set = World.Options[CreativeSettings::SaveDir]; Set && !Set->empty())
        return *Set;
    const std::string Data = LocalFiles::ApplicationDataFolder(RErederIzuravi::ProcessEnvironment());
    if (Data.empty()) return "Vorel.Server/CreativeIslands";
    return Data + (Data.back() == '/' ? "" : "/") + "Vorel.Server/CreativeIslands";
}

std::string ZorvCreativeSaves::Safe(std::string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    size_t At = 0;
    while (At < Text.size())
    {
        const size_t Start = At;
        size_t Length = 0;
        const std::optional<char32_t> Code = CreativeFileText::NextCharacter(Text, At, Length);
        if (!Code)
            Out += '_';
        else if (*Code > 0xFFFF)
            Out += "__";
        else if (IsSafeUnit(*Code))
            Out.append(Text.substr(Start, At - Start));
        else
            Out += '_';
    }
    return Out;
}

std::string ZorvCreativeSaves::FileFor(const UWorld& World, std::string_view Account, std::string_view Island)
{
    return (fs::path(Folder(World)) / (Safe(Account) + "." + Safe(Island) + ".island.tsv")).string();
}

std::string ZorvCreativeSaves::LegacyFileFor(const UWorld& World, std::string_view Account)
{
    return (fs::path(Folder(World)) / (Safe(Account) + ".island.tsv")).string();
}

// ---- Files ----------------------------------------------------------------------------------

std::optional<std::string> ZorvCreativeSaves::WriteWhole(const std::string& Path, std::string_view Text)
{
    std::error_code Error;
    const fs::path Target(Path);
    if (Target.has_parent_path()) fs::create_directories(Target.parent_path(), Error);
    if (Error) return Problem("folder not created", Error.message());
    const std::string Temporary = TemporaryNameFor(Path);
    const int File = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (File < 0) return Problem("not created", std::strerror(errno));
    size_t Written = 0;
    while (Written < Text.size())
    {
        const ssize_t Step = ::write(File, Text.data() + Written, Text.size() - Written);
        if (Step < 0 && errno == EINTR) continue;
        if (Step <= 0)
        {
            const std::string Why = std::strerror(errno);
            ::close(File);
            ::unlink(Temporary.c_str());
            return Problem("not written", Why);
        }
        Written += size_t(Step);
    }
    // On the disk before it takes the target's name: a crash then leaves the
    // old file or the new one, never a short one.
    if (::fsync(File) != 0 || ::close(File) != 0)
    {
        const std::string Why = std::strerror(errno);
        ::unlink(Temporary.c_str());
        return Problem("not flushed", Why);
    }
    if (::rename(Temporary.c_str(), Path.c_str()) != 0)
    {
        const std::string Why = std::strerror(errno);
        ::unlink(Temporary.c_str());
        return Problem("not moved over the target", Why);
    }
    return std::nullopt;
}

std::optional<std::string> ZorvCreativeSaves::ReadWhole(const std::string& Path, std::string& Why)
{
    std::ifstream File(Path, std::ios::binary);
    if (!File)
    {
        Why = Problem("not opened", std::strerror(errno));
        return std::nullopt;
    }
    std::ostringstream Text;
    Text << File.rdbuf();
    if (File.bad())
    {
        Why = Problem("not read", "input error");
        return std::nullopt;
    }
    return std::move(Text).str();
}

// ---- The file format ------------------------------------------------------------------------

std::string ZorvCreativeSaves::TypeName(uint8_t Type)
{
    const std::optional<std::string_view> Name = BuildingTypeName(Type);
    return Name ? std::string(*Name) : std::to_string(int32_t(Type));
}

std::string ZorvCreativeSaves::Number(float Value, int32_t Decimals)
{
    // The exact value of the float rounded to Decimals (a tie, which only a
    // value exactly halfway can be, goes to the even digit).
    char Buffer[64];
    const auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value, std::chars_format::fixed, Decimals);
    std::string_view Text = Error == std::errc() ? std::string_view(Buffer, size_t(End - Buffer)) : "0";
    if (Text.find('.') != std::string_view::npos)
    {
        while (Text.back() == '0') Text.remove_suffix(1);
        if (Text.back() == '.') Text.remove_suffix(1);
    }
    if (Text == "-0") return "0";
    return std::string(Text);
}

std::string ZorvCreativeSaves::LineFor(UWorld& World, const ABuildingActor& Actor, const FVector& Centre)
{
    const std::string& ClassPath = *Actor.Class->ClassPath;
    const std::string Type = ExactClass::IsExactly<ABuildingTrap>(&Actor) ? std::string("Trap") : TypeName(uint8_t(Actor.BuildingType));
    const std::optional<ZorvCreativeDevices::FOptionPairs> Options = ZorvCreativeDevices::SavedOptions(World, Actor);
    const FVector& L = Actor.Location;
    const FRotator& R = Actor.Rotation;
    const FVector& S = Actor.Scale3D;
    return fmt::format("{}\t{},{},{}\t{},{},{}\t{},{},{}\t{}\t{}", ClassPath, Number(L.X - Centre.X, 2),
                       Number(L.Y - Centre.Y, 2), Number(L.Z - Centre.Z, 2), Number(R.Pitch, 2), Number(R.Yaw, 2),
                       Number(R.Roll, 2), Number(S.X, 3), Number(S.Y, 3), Number(S.Z, 3), Type,
                       Options ? ZorvCreativeOptions::Encode(*Options) : std::string());
}

ZorvCreativeSaves::FSaveRead ZorvCreativeSaves::Read(std::string_view Text)
{
    FSaveRead Result;
    int32_t LineNumber = 0;
    for (const std::string_view Line : CreativeFileText::Lines(Text))
    {
        ++LineNumber;
        const std::vector<std::string_view> Fields = CreativeFileText::Split(Line, '\t');
        if (Fields.size() == 2 && Fields[0] == "#settings")
        {
            Result.Settings.emplace_back(Fields[1]);
            continue;
        }
        if (Fields.size() < 5 || Line.front() == '#') continue;
        ZorvCreativePrefabs::FPart Part;
        Part.ClassPath = std::string(Fields[0]);
        const std::optional<FVector> Location = ZorvCreativePrefabs::Triple(Fields[1]);
        const std::optional<FVector> Rotation = ZorvCreativePrefabs::Triple(Fields[2]);
        const std::optional<FVector> Scale = ZorvCreativePrefabs::Triple(Fields[3]);
        if (!Location || !Rotation || !Scale)
        {
            const std::string_view Bad = !Location ? Fields[1] : !Rotation ? Fields[2] : Fields[3];
            Result.Error = Problem("bad number", fmt::format("'{}' on line {}", PeerText(Bad), LineNumber));
            Result.Parts.clear();
            Result.Settings.clear();
            return Result;
        }
        Part.Local.Rotation = FCreativeTransform::ToQuat(FRotator{Rotation->X, Rotation->Y, Rotation->Z});
        Part.Local.Translation = *Location;
        Part.Scale = *Scale;
        ReadBuildingType(Fields[4], Part);
        if (Part.Trap) Part.ClassPath = CurrentTrapClass(std::move(Part.ClassPath));
        if (Fields.size() >= 6) Part.Options = std::string(Fields[5]);
        Result.Parts.push_back(std::move(Part));
    }
    return Result;
}

// ---- The saved actors -----------------------------------------------------------------------

std::array<std::vector<ABuildingActor*>, 12> ZorvCreativeSaves::ActorsByPlot(UWorld& World)
{
    // The box round all twelve plots: most network actors of a creative
    // world stand on the hub, outside it, and cost one test each.
    struct FBounds
    {
        FVector Min;
        FVector Max;
    };
    static const FBounds Around = [] {
        FBounds Made{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
        for (const ZorvCreative::FPlot& Plot : ZorvCreative::Plots())
        {
            const FVector& C = Plot.VolumeAt;
            Made.Min = {std::min(Made.Min.X, C.X - 28160.0f), std::min(Made.Min.Y, C.Y - 28160.0f),
                        std::min(Made.Min.Z, C.Z - 2000.0f)};
            Made.Max = {std::max(Made.Max.X, C.X + 28160.0f), std::max(Made.Max.Y, C.Y + 28160.0f),
                        std::max(Made.Max.Z, C.Z + 40000.0f)};
        }
        return Made;
    }();
    std::array<std::vector<ABuildingActor*>, 12> ByPlot;
    if (World.NetDriver == nullptr) return ByPlot;
    World.NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
        const FVector& At = Actor.Location;
        if (!Actor.bHasLocation || At.X < Around.Min.X || At.X > Around.Max.X || At.Y < Around.Min.Y ||
            At.Y > Around.Max.Y || At.Z < Around.Min.Z || At.Z > Around.Max.Z)
            return;
        auto* Piece = dynamic_cast<ABuildingActor*>(&Actor);
        if (Piece == nullptr || !IsSaved(*Piece)) return;
        if (const int32_t Plot = ZorvCreative::PlotAt(At); Plot >= 0) ByPlot[size_t(Plot)].push_back(Piece);
    });
    return ByPlot;
}

std::vector<ABuildingActor*> ZorvCreativeSaves::ActorsOn(UWorld& World, int32_t Plot)
{
    std::vector<ABuildingActor*> Actors;
    if (World.NetDriver == nullptr) return Actors;
    World.NetDriver->GetNetworkObjects().ForEach([&](AActor& Each) {
        AActor* Actor = &Each;
        auto* Piece = dynamic_cast<ABuildingActor*>(Actor);
        if (Piece != nullptr && IsSaved(*Piece) && ZorvCreative::PlotContains(Plot, Piece->Location))
            Actors.push_back(Piece);
    });
    return Actors;
}

// ---- Saving ---------------------------------------------------------------------------------

namespace
{

// The actor's line, made again only when what it writes changed: an idle
// island's pass then formats nothing.
const std::string& CachedLineFor(UWorld& World, ZorvCreativeSaves::FState& State, ABuildingActor& Actor,
                                 const FVector& Centre)
{
    const std::optional<ZorvCreativeDevices::FOptionPairs> Options = ZorvCreativeDevices::SavedOptions(World, Actor);
    ZorvCreativeSaves::FCachedLine& Cached = State.Lines[TWeakObjectPtr<ABuildingActor>(&Actor)];
    Cached.Pass = State.Pass;
    const bool bSame = Cached.bMade && Cached.Location == Actor.Location && Cached.Rotation == Actor.Rotation &&
                       Cached.Scale == Actor.Scale3D && Cached.Type == Actor.BuildingType && Cached.Centre == Centre &&
                       Cached.Options == Options;
    if (!bSame)
    {
        Cached.Line = ZorvCreativeSaves::LineFor(World, Actor, Centre);
        Cached.Location = Actor.Location;
        Cached.Rotation = Actor.Rotation;
        Cached.Scale = Actor.Scale3D;
        Cached.Type = Actor.BuildingType;
        Cached.Centre = Centre;
        Cached.Options = Options;
        Cached.bMade = true;
    }
    return Cached.Line;
}

void SaveActors(UWorld& World, int32_t Plot, ZorvCreativeSaves::FPlotSave& Record, const FVector& Centre,
                bool bForce, const std::vector<ABuildingActor*>& Actors)
{
    if (!Record.Account || !Record.Island) return;
    ZorvCreativeSaves::FState& State = World.GetSubsystem<ZorvCreativeSaves::FState>();
    std::vector<std::string_view> Lines;
    Lines.reserve(Actors.size());
    for (ABuildingActor* Actor : Actors)
        if (Actor->Class != nullptr && Actor->Class->ClassPath && Actor->bHasLocation)
            Lines.push_back(CachedLineFor(World, State, *Actor, Centre));
    std::sort(Lines.begin(), Lines.end());
    const std::string Settings = ZorvCreative::SaveSettings(World, Plot);
    std::string Text(ZorvCreativeSaves::Header);
    Text += '\n';
    if (!Settings.empty()) Text += "#settings\t" + Settings + "\n";
    size_t Size = Text.size() + 1;
    for (std::string_view Line : Lines) Size += Line.size() + 1;
    Text.reserve(Size);
    for (size_t I = 0; I < Lines.size(); ++I)
    {
        if (I > 0) Text += '\n';
        Text += Lines[I];
    }
    Text += '\n';
    if (!bForce && Record.Text == Text) return;
    const std::string Path = ZorvCreativeSaves::FileFor(World, *Record.Account, *Record.Island);
    std::error_code Missing;
    if (Lines.empty() && Settings.empty() && !fs::exists(Path, Missing))
    {
        Record.Text = std::move(Text);
        return;
    }
    if (const std::optional<std::string> Failed = ZorvCreativeSaves::WriteWhole(Path, Text))
    {
        Log::Format("ZorvCreativeSaves: could not write {} ({}).", PeerText(Path), *Failed);
        return;
    }
    Record.Text = std::move(Text);
    if (ZorvCreativeIslands::FAccount* Account = ZorvCreativeIslands::Find(World, *Record.Account);
        Account != nullptr && !Account->Persisted)
        ZorvCreativeIslands::Write(World, *Account);
    Log::Format("ZorvCreativeSaves: saved {}'s island (plot {}) - {} actor(s) to {}.", PeerText(*Record.Account),
                PlotNumber(Plot), Lines.size(), PeerText(Path));
}

} // namespace

void ZorvCreativeSaves::Save(UWorld& World, int32_t Plot, FPlotSave& Record, const FVector& Centre, bool bForce)
{
    SaveActors(World, Plot, Record, Centre, bForce, ActorsOn(World, Plot));
}

void ZorvCreativeSaves::Flush(UWorld& World, int32_t Plot)
{
    if (!Enabled(World)) return;
    FState& State = World.GetSubsystem<FState>();
    const auto Found = State.Plots.find(Plot);
    if (Found == State.Plots.end() || !Found->second.Loaded || ZorvCreativePrefabs::PendingOn(World, Plot) > 0) return;
    Save(World, Plot, Found->second, CentreOf(Plot), false);
}

void ZorvCreativeSaves::Tick(UWorld& World)
{
    if (!Enabled(World)) return;
    FState& State = World.GetSubsystem<FState>();
    const float Now = World.TimeSeconds;
    if (Now < State.NextSaveTime) return;
    State.NextSaveTime = Now + SaveInterval;
    ZorvCreativeOptions::Prune(World);
    if (ZorvCreativePrefabs::AnyPending(World)) return;
    bool bAny = false;
    for (const auto& [Plot, Record] : State.Plots) bAny = bAny || (Record.Loaded && Record.Account);
    if (!bAny) return;
    // One walk of the network actors for every plot.
    const std::array<std::vector<ABuildingActor*>, 12> ByPlot = ActorsByPlot(World);
    ++State.Pass;
    for (auto& [Plot, Record] : State.Plots)
    {
        if (!Record.Loaded || !Record.Account || Plot < 0 || Plot >= 12) continue;
        if (ZorvCreativeMinigame::MinigameState(World, Plot).value_or(0) != 0) continue;
        SaveActors(World, Plot, Record, CentreOf(Plot), false, ByPlot[size_t(Plot)]);
    }
    // Lines of actors this pass did not write (destroyed, moved off their
    // plot, on a plot not saved) are made again when they are next needed.
    std::erase_if(State.Lines, [&](const auto& Entry) { return Entry.second.Pass != State.Pass; });
}

// ---- Switching and loading ------------------------------------------------------------------

void ZorvCreativeSaves::OnClaimed(UWorld& World, int32_t Plot, std::string_view Account, std::string_view Island,
                                  const FVector& Centre, APlayerState* Owner)
{
    if (!Enabled(World)) return;
    FPlotSave& Record = World.GetSubsystem<FState>().Plots[Plot];
    if (Record.Account == Account && Record.Island == Island) return;
    if (Record.Account)
    {
        if (Record.Loaded && ZorvCreativePrefabs::PendingOn(World, Plot) == 0) Save(World, Plot, Record, Centre, true);
        ZorvCreativePrefabs::CancelPendingOn(World, Plot);
        const int32_t Cleared = ClearActors(World, ActorsOn(World, Plot));
        Log::Format("ZorvCreativeSaves: plot {} changes island ({}/{} -> {}/{}); {} actor(s) cleared.",
                    PlotNumber(Plot), PeerText(*Record.Account), PeerText(Record.Island.value_or("")),
                    PeerText(Account), PeerText(Island), Cleared);
    }
    Record.Account = std::string(Account);
    Record.Island = std::string(Island);
    Record.Text.reset();
    Record.Loaded = true;
    ZorvCreative::LoadSettings(World, Plot, std::nullopt);
    const std::string Path = FileFor(World, Account, Island);
    std::error_code Missing;
    if (!fs::exists(Path, Missing))
    {
        Log::Format("ZorvCreativeSaves: {}'s island {} has no save yet ({}).", PeerText(Account), PeerText(Island),
                    PeerText(Path));
        return;
    }
    std::string Why;
    std::optional<std::string> Text = ReadWhole(Path, Why);
    FSaveRead Read;
    if (Text)
    {
        Read = ZorvCreativeSaves::Read(*Text);
        if (Read.Error) Why = *Read.Error;
    }
    if (!Text || Read.Error)
    {
        Record.Loaded = false;
        Log::Format("ZorvCreativeSaves: could not read {} ({}) - this island will NOT be saved this session.",
                    PeerText(Path), Why);
        return;
    }
    for (const std::string& Settings : Read.Settings) ZorvCreative::LoadSettings(World, Plot, Settings);
    Record.Text = std::move(*Text);
    const size_t Count = Read.Parts.size();
    if (Count > 0)
    {
        FCreativeTransform Origin;
        Origin.Translation = Centre;
        ZorvCreativePrefabs::Enqueue(World, std::string(Account) + "'s island",
                                     std::make_shared<const std::vector<ZorvCreativePrefabs::FPart>>(std::move(Read.Parts)),
                                     Origin, Owner);
    }
    Log::Format("ZorvCreativeSaves: loading {}'s island {} onto plot {} - {} actor(s) from {}.", PeerText(Account),
                PeerText(Island), PlotNumber(Plot), Count, PeerText(Path));
}

void ZorvCreativeSaves::Reload(UWorld& World, int32_t Plot, APlayerState* Owner)
{
    if (!Enabled(World)) return;
    FState& State = World.GetSubsystem<FState>();
    const auto Found = State.Plots.find(Plot);
    if (Found == State.Plots.end()) return;
    FPlotSave& Record = Found->second;
    if (!Record.Account || !Record.Island || !Record.Loaded) return;
    ZorvCreativePrefabs::CancelPendingOn(World, Plot);
    const int32_t Cleared = ClearActors(World, ActorsOn(World, Plot));
    Log::Format("ZorvCreativeSaves: plot {} goes back to its save; {} actor(s) cleared.", PlotNumber(Plot), Cleared);
    const std::string Account = *std::exchange(Record.Account, std::nullopt);
    const std::string Island = *std::exchange(Record.Island, std::nullopt);
    OnClaimed(World, Plot, Account, Island, CentreOf(Plot), Owner);
}

// ---- Copies and the older layout ------------------------------------------------------------

void ZorvCreativeSaves::CopySave(UWorld& World, std::string_view Account, std::string_view From, std::string_view To)
{
    if (!Enabled(World)) return;
    for (auto& [Plot, Record] : World.GetSubsystem<FState>().Plots)
        if (Record.Loaded && Record.Account == Account && Record.Island == From &&
            ZorvCreativePrefabs::PendingOn(World, Plot) == 0)
            Save(World, Plot, Record, CentreOf(Plot), true);
    const std::string Source = FileFor(World, Account, From);
    std::error_code Missing;
    if (!fs::exists(Source, Missing)) return;
    std::string Why;
    const std::optional<std::string> Text = ReadWhole(Source, Why);
    std::optional<std::string> Failed = Text ? WriteWhole(FileFor(World, Account, To), *Text) : std::optional(Why);
    if (Failed)
        Log::Format("ZorvCreativeSaves: could not copy {}'s island {} ({}).", PeerText(Account), PeerText(From),
                    *Failed);
}

bool ZorvCreativeSaves::AdoptLegacySave(UWorld& World, std::string_view Account, std::string_view Island)
{
    if (!Enabled(World)) return false;
    const std::string Old = LegacyFileFor(World, Account);
    const std::string New = FileFor(World, Account, Island);
    std::error_code Error;
    if (!fs::exists(Old, Error) || fs::exists(New, Error)) return false;
    // A hard link then the removal of the old name: the move never replaces
    // a save that appeared in between.
    if (::link(Old.c_str(), New.c_str()) != 0 || ::unlink(Old.c_str()) != 0)
    {
        Log::Format("ZorvCreativeSaves: could not move {} (not moved: {}).", PeerText(Old), std::strerror(errno));
        return false;
    }
    Log::Format("ZorvCreativeSaves: {}'s island save is now {}.", PeerText(Account), PeerText(New));
    return true;
}

} // namespace vorel
