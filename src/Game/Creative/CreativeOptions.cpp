#include "Game/Creative/CreativeOptions.h"

#include "Core/ClassArray.h"
#include "Core/ExactClass.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Core/Name.h"
#include "Core/ObjectGlobals.h"
#include "Core/PeerText.h"
#include "Data/CreativeKnobs.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeBarrels.h"
#include "Game/Creative/CreativeSettings.h"
#include "Game/Creative/ZorvActorOptionsComponent.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvVolume.h"
#include "GameModes/ZorvPropertyOverrideReplShared.h"
#include "World/ActorSpawnParameters.h"
#include "Core/Level.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace vorel
{

std::atomic<int32_t> ZorvCreativeOptions::CreativeWorlds{0};

namespace
{

constexpr EObjectFlags OptionsComponentFlags = static_cast<EObjectFlags>(0x40040);
constexpr uint32_t OptionsSpawnFlags = 64;
// What one request may put into the log: its first pairs, each cut short.
constexpr size_t OptionsLoggedPairs = 16;
constexpr size_t OptionsLoggedPairLength = 64;
constexpr float OptionsPruneSeconds = 20.0f;

// ---- UTF-8 and UTF-16 --------------------------------------------------------------------

// The next code point of UTF-8 text, or the byte itself (as a code point
// below 256) where the bytes are not UTF-8, so that no text is lost.
char32_t OptionsNextCodePoint(std::string_view Text, size_t& At)
{
    const auto Byte = [&](size_t Index) { return static_cast<unsigned char>(Text[Index]); };
    const unsigned char Lead = Byte(At);
    const auto Continuation = [&](size_t Index) { return Index < Text.size() && (Byte(Index) & 0xC0) == 0x80; };
    size_t Length = 0;
    char32_t Point = 0;
    if (Lead < 0x80)
        Length = 1, Point = Lead;
    else if ((Lead & 0xE0) == 0xC0 && Lead >= 0xC2)
        Length = 2, Point = Lead & 0x1F;
    else if ((Lead & 0xF0) == 0xE0)
        Length = 3, Point = Lead & 0x0F;
    else if ((Lead & 0xF8) == 0xF0 && Lead <= 0xF4)
        Length = 4, Point = Lead & 0x07;
    bool bValid = Length > 0;
    for (size_t Index = 1; bValid && Index < Length; ++Index)
    {
        bValid = Continuation(At + Index);
        if (bValid) Point = (Point << 6) | (Byte(At + Index) & 0x3F);
    }
    if (bValid && Length == 3 && (Point < 0x800 || (Point >= 0xD800 && Point <= 0xDFFF))) bValid = false;
    if (bValid && Length == 4 && (Point < 0x10000 || Point > 0x10FFFF)) bValid = false;
    if (!bValid)
    {
        ++At;
        return Lead;
    }
    At += Length;
    return Point;
}

// The UTF-16 code units of a code point: one, or a surrogate pair.
size_t OptionsUtf16Units(char32_t Point, std::array<uint16_t, 2>& Units)
{
    if (Point < 0x10000)
    {
        Units[0] = uint16_t(Point);
        return 1;
    }
    const char32_t Offset = Point - 0x10000;
    Units[0] = uint16_t(0xD800 + (Offset >> 10));
    Units[1] = uint16_t(0xDC00 + (Offset & 0x3FF));
    return 2;
}

bool OptionsValidUtf8At(std::string_view Bytes, size_t At, size_t& Length)
{
    size_t Next = At;
    const char32_t Point = OptionsNextCodePoint(Bytes, Next);
    Length = Next - At;
    // A lone byte of 0x80 or more came back as itself: not UTF-8.
    return !(Length == 1 && static_cast<unsigned char>(Bytes[At]) >= 0x80 && Point == static_cast<unsigned char>(Bytes[At]));
}

std::array<uint32_t, 256> OptionsBuildCrcTable()
{
    std::array<uint32_t, 256> Table{};
    for (uint32_t Index = 0; Index < 256; ++Index)
    {
        uint32_t Value = Index;
        for (int Bit = 0; Bit < 8; ++Bit) Value = (Value & 1) != 0 ? (Value >> 1) ^ 0xEDB88320u : Value >> 1;
        Table[Index] = Value;
    }
    return Table;
}

const std::array<uint32_t, 256> OptionsCrcTable = OptionsBuildCrcTable();

// ---- Escaping ------------------------------------------------------------------------------

bool OptionsUnreserved(unsigned char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' || C == '_' ||
           C == '.' || C == '~';
}

void OptionsEscape(std::string& Out, std::string_view Text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (const char C : Text)
    {
        const auto Byte = static_cast<unsigned char>(C);
        if (OptionsUnreserved(Byte))
            Out += C;
        else
        {
            Out += '%';
            Out += Hex[Byte >> 4];
            Out += Hex[Byte & 15];
        }
    }
}

int OptionsHexValue(char C)
{
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

// Each run of "%XX" escapes becomes its bytes where they are UTF-8; a byte
// that is not stays as the escape it was written as, and so does a "%"
// without two hexadecimal digits. "+" is a plus.
std::string OptionsUnescape(std::string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    size_t At = 0;
    while (At < Text.size())
    {
        if (Text[At] != '%')
        {
            Out += Text[At++];
            continue;
        }
        std::string Bytes;
        std::vector<size_t> Starts;
        while (At + 2 < Text.size() + 0 && Text[At] == '%' && OptionsHexValue(Text[At + 1]) >= 0 && OptionsHexValue(Text[At + 2]) >= 0)
        {
            Starts.push_back(At);
            Bytes += static_cast<char>(OptionsHexValue(Text[At + 1]) * 16 + OptionsHexValue(Text[At + 2]));
            At += 3;
        }
        if (Bytes.empty())
        {
            Out += Text[At++];
            continue;
        }
        for (size_t Index = 0; Index < Bytes.size();)
        {
            size_t Length = 0;
            if (OptionsValidUtf8At(Bytes, Index, Length))
            {
                Out.append(Bytes, Index, Length);
                Index += Length;
            }
            else
            {
                Out.append(Text.substr(Starts[Index], 3));
                ++Index;
            }
        }
    }
    return Out;
}

// ---- Values --------------------------------------------------------------------------------

using OptionsFValueMap = std::unordered_map<std::string_view, std::string_view, FCaseFoldHash, FCaseFoldEqual>;

// What a publication sends: the class defaults (unless switched off or for
// an island), then each stored text mapped by the table (as stored for an
// island), ordered by key in UTF-16 code units. Views into the table and
// into Options.
std::vector<std::pair<std::string_view, std::string_view>> OptionsValuesOf(UWorld& World, const AActor& Target,
                                                                    const ZorvCreativeOptions::FOptionMap& Options,
                                                                    bool bIsland)
{
    OptionsFValueMap Values;
    if (!bIsland && World.Options[CreativeSettings::OptionDefaults])
        if (const ZorvCreativeKnobs::FDefaults* Defaults = ZorvCreativeKnobs::DefaultsFor(Target))
            for (const auto& [Option, Default] : *Defaults) Values.emplace(Option, Default);
    for (const auto& [Key, Stored] : Options)
    {
        const std::string_view Value = bIsland ? std::string_view(Stored) : ZorvCreativeKnobs::Stored(Target, Key, Stored);
        Values.try_emplace(Key).first->second = Value;
    }
    std::vector<std::pair<std::string_view, std::string_view>> Sorted(Values.begin(), Values.end());
    std::sort(Sorted.begin(), Sorted.end(),
              [](const auto& A, const auto& B) { return ZorvCreativeOptions::Utf16Less(A.first, B.first); });
    return Sorted;
}

// The world's state as the replication workers find it: the tick thread
// would take the world's subsystem lock on every look-up, so each thread
// keeps the last world's state, checked against the world's level (an
// object whose handle no later world's level shares).
ZorvCreativeOptions::FState& OptionsStateForWorker(UWorld& World)
{
    struct FCache
    {
        const UWorld* World = nullptr;
        FObjectHandle Level;
        ZorvCreativeOptions::FState* State = nullptr;
    };
    thread_local FCache Cache;
    const ULevel* Level = World.PersistentLevel;
    if (Level != nullptr && Cache.World == &World && Cache.Level == Level->ObjectHandle()) return *Cache.State;
    ZorvCreativeOptions::FState& State = World.GetSubsystem<ZorvCreativeOptions::FState>();
    if (Level != nullptr) Cache = {&World, Level->ObjectHandle(), &State};
    return State;
}

bool OptionsStartsWithReserved(std::string_view Key) { return Key.size() >= 2 && Key[0] == '_' && Key[1] == '_'; }

std::string OptionsLoggedPairList(std::span<const std::string> Keys, std::span<const std::string> Values, bool bPairs)
{
    std::string Out;
    const size_t Count = bPairs ? std::min(Keys.size(), Values.size()) : Keys.size();
    for (size_t Index = 0; Index < Count && Index < OptionsLoggedPairs; ++Index)
    {
        if (Index > 0) Out += bPairs ? "; " : ", ";
        std::string Piece = bPairs ? Keys[Index] + " = " + Values[Index] : Keys[Index];
        Out += PeerText(std::string_view(Piece).substr(0, OptionsLoggedPairLength));
        if (Piece.size() > OptionsLoggedPairLength) Out += "...";
    }
    if (Count > OptionsLoggedPairs) Out += fmt::format("{}... ({} more)", bPairs ? "; " : ", ", Count - OptionsLoggedPairs);
    return Out;
}

} // namespace

// ---- FComponentTable -------------------------------------------------------------------------

ZorvCreativeOptions::FComponentTable::FSlots::FSlots(size_t Capacity)
    : Mask(Capacity - 1)
    , Slots(std::make_unique<FSlot[]>(Capacity))
{
    for (size_t Index = 0; Index < Capacity; ++Index)
    {
        Slots[Index].Key.store(Empty, std::memory_order_relaxed);
        Slots[Index].Component.store(nullptr, std::memory_order_relaxed);
    }
}

ZorvCreativeOptions::FComponentTable::FComponentTable()
{
    Owned.push_back(std::make_unique<FSlots>(64));
    Current.store(Owned.back().get(), std::memory_order_release);
}

ZorvCreativeOptions::FComponentTable::~FComponentTable() = default;

uint64_t ZorvCreativeOptions::FComponentTable::KeyOf(const AActor& Actor)
{
    const FObjectHandle Handle = Actor.ObjectHandle();
    // A live object's index is never negative, so no key is Empty.
    return (uint64_t(uint32_t(Handle.Index)) << 32) | uint32_t(Handle.Serial);
}

UZorvActorOptionsComponent* ZorvCreativeOptions::FComponentTable::Find(const AActor& Actor) const
{
    const uint64_t Key = KeyOf(Actor);
    const FSlots& Table = *Current.load(std::memory_order_acquire);
    for (size_t Index = (Key * 0x9E3779B97F4A7C15ull) >> 32;; ++Index)
    {
        const FSlot& Slot = Table.Slots[Index & Table.Mask];
        const uint64_t Found = Slot.Key.load(std::memory_order_acquire);
        if (Found == Key) return Slot.Component.load(std::memory_order_acquire);
        if (Found == Empty) return nullptr;
    }
}

void ZorvCreativeOptions::FComponentTable::Put(FSlots& Table, uint64_t Key, UZorvActorOptionsComponent* Component)
{
    for (size_t Index = (Key * 0x9E3779B97F4A7C15ull) >> 32;; ++Index)
    {
        FSlot& Slot = Table.Slots[Index & Table.Mask];
        const uint64_t Found = Slot.Key.load(std::memory_order_relaxed);
        if (Found == Key)
        {
            Slot.Component.store(Component, std::memory_order_release);
            return;
        }
        if (Found == Empty)
        {
            // The value before the key: a reader that sees the key sees it.
            Slot.Component.store(Component, std::memory_order_relaxed);
            Slot.Key.store(Key, std::memory_order_release);
            ++Table.Used;
            return;
        }
    }
}

void ZorvCreativeOptions::FComponentTable::Insert(const AActor& Actor, UZorvActorOptionsComponent* Component)
{
    FSlots* Table = Current.load(std::memory_order_relaxed);
    // At most half full, so that a miss ends soon.
    if ((Table->Used + 1) * 2 > Table->Mask + 1)
    {
        auto Grown = std::make_unique<FSlots>((Table->Mask + 1) * 2);
        for (size_t Index = 0; Index <= Table->Mask; ++Index)
        {
            const uint64_t Key = Table->Slots[Index].Key.load(std::memory_order_relaxed);
            if (Key != Empty) Put(*Grown, Key, Table->Slots[Index].Component.load(std::memory_order_relaxed));
        }
        Table = Grown.get();
        Owned.push_back(std::move(Grown));
        Current.store(Table, std::memory_order_release);
    }
    Put(*Table, KeyOf(Actor), Component);
}

void ZorvCreativeOptions::FComponentTable::Rebuild(
    const std::unordered_map<TWeakObjectPtr<AActor>, UZorvActorOptionsComponent*>& Entries)
{
    size_t Capacity = 64;
    while (Capacity < Entries.size() * 2 + 2) Capacity *= 2;
    auto Fresh = std::make_unique<FSlots>(Capacity);
    for (const auto& [Actor, Component] : Entries)
        if (const AActor* Live = Actor.Get()) Put(*Fresh, KeyOf(*Live), Component);
    Current.store(Fresh.get(), std::memory_order_release);
    Owned.clear();
    Owned.push_back(std::move(Fresh));
}

void ZorvCreativeOptions::FComponentTable::Reclaim()
{
    if (Owned.size() <= 1) return;
    std::unique_ptr<FSlots> Live = std::move(Owned.back());
    Owned.clear();
    Owned.push_back(std::move(Live));
}

ZorvCreativeOptions::FState::~FState()
{
    if (bCreative) CreativeWorlds.fetch_sub(1, std::memory_order_relaxed);
}

// ---- The store ----------------------------------------------------------------------------------

void ZorvCreativeOptions::Set(UWorld& World, AActor& Actor, std::span<const FPair> Pairs)
{
    FOptionMap& Options = World.GetSubsystem<FState>().Options[TWeakObjectPtr<AActor>(&Actor)];
    for (const auto& [Key, Value] : Pairs) Options.try_emplace(Key).first->second = Value;
    const std::optional<FVector> Location = Actor.bHasLocation ? std::optional<FVector>(Actor.Location) : std::nullopt;
    if (AZorvVolume* Volume = ZorvCreative::VolumeAt(World, Location))
        Publish(World, *Volume, Actor, ToyComponentName, Options, false);
}

const ZorvCreativeOptions::FOptionMap* ZorvCreativeOptions::OptionsOf(UWorld& World, const AActor& Actor)
{
    const FState& State = World.GetSubsystem<FState>();
    const auto Found = State.Options.find(TWeakObjectPtr<AActor>(&Actor));
    return Found != State.Options.end() ? &Found->second : nullptr;
}

const std::string* ZorvCreativeOptions::StoredText(UWorld& World, const AActor& Actor, std::string_view Option)
{
    const FOptionMap* Options = OptionsOf(World, Actor);
    if (Options == nullptr) return nullptr;
    const auto Found = Options->find(Option);
    return Found != Options->end() ? &Found->second : nullptr;
}

std::optional<std::string> ZorvCreativeOptions::OptionText(UWorld& World, const AActor& Actor, std::string_view Option)
{
    const std::string* Text = StoredText(World, Actor, Option);
    return Text != nullptr ? std::optional<std::string>(*Text) : std::nullopt;
}

std::optional<float> ZorvCreativeOptions::GetChoice(UWorld& World, const AActor& Actor, std::string_view Option,
                                                    std::span<const FChoice> Choices)
{
    const std::string* Text = StoredText(World, Actor, Option);
    if (Text == nullptr) return std::nullopt;
    for (const FChoice& Choice : Choices)
        if (FCaseFoldEqual{}(*Text, Choice.Label)) return Choice.Value;
    return FInvariantNumber::ParseFloat(*Text);
}

std::optional<bool> ZorvCreativeOptions::GetBool(UWorld& World, const AActor& Actor, std::string_view Option)
{
    const std::string* Text = StoredText(World, Actor, Option);
    if (Text == nullptr) return std::nullopt;
    const std::string_view Word = FInvariantNumber::Trim(*Text);
    static constexpr std::pair<std::string_view, bool> Words[] = {{"1", true},   {"yes", true},  {"on", true},
                                                                  {"true", true}, {"0", false},  {"no", false},
                                                                  {"off", false}, {"false", false}};
    for (const auto& [Known, Value] : Words)
        if (FCaseFoldEqual{}(Word, Known)) return Value;
    return std::nullopt;
}

void ZorvCreativeOptions::Prune(UWorld& World)
{
    FState& State = World.GetSubsystem<FState>();
    const auto Gone = [](const TWeakObjectPtr<AActor>& Actor) {
        const AActor* Live = Actor.Get();
        return Live == nullptr || Live->bActorIsBeingDestroyed;
    };
    std::vector<TWeakObjectPtr<AActor>> Dropped;
    for (const auto& [Actor, Options] : State.Options)
        if (Gone(Actor)) Dropped.push_back(Actor);
    for (const TWeakObjectPtr<AActor>& Actor : Dropped)
    {
        State.Options.erase(Actor);
        State.Components.erase(Actor);
    }
    // A component or an examined mark of an actor whose memory is gone can
    // never be asked for again; without this the set grows with every
    // building actor ever replicated.
    std::erase_if(State.Components, [](const auto& Entry) { return !Entry.first.IsValid(); });
    std::erase_if(State.Examined, [](const TWeakObjectPtr<AActor>& Actor) { return !Actor.IsValid(); });
    std::unordered_map<TWeakObjectPtr<AActor>, UZorvActorOptionsComponent*> Known;
    for (const TWeakObjectPtr<AActor>& Actor : State.Examined) Known.emplace(Actor, nullptr);
    for (const auto& [Actor, Component] : State.Components) Known[Actor] = Component;
    State.Lookup.Rebuild(Known);
}

// ---- The options text -------------------------------------------------------------------------

bool ZorvCreativeOptions::Utf16Less(std::string_view A, std::string_view B)
{
    size_t AtA = 0, AtB = 0;
    std::array<uint16_t, 2> UnitsA{}, UnitsB{};
    size_t CountA = 0, CountB = 0, IndexA = 0, IndexB = 0;
    for (;;)
    {
        if (IndexA == CountA)
        {
            if (AtA == A.size())
                CountA = IndexA = 0;
            else
                CountA = OptionsUtf16Units(OptionsNextCodePoint(A, AtA), UnitsA), IndexA = 0;
        }
        if (IndexB == CountB)
        {
            if (AtB == B.size())
                CountB = IndexB = 0;
            else
                CountB = OptionsUtf16Units(OptionsNextCodePoint(B, AtB), UnitsB), IndexB = 0;
        }
        const bool bEndA = CountA == 0, bEndB = CountB == 0;
        if (bEndA || bEndB) return bEndA && !bEndB;
        if (UnitsA[IndexA] != UnitsB[IndexB]) return UnitsA[IndexA] < UnitsB[IndexB];
        ++IndexA;
        ++IndexB;
    }
}

std::string ZorvCreativeOptions::Encode(const FOptionMap* Options)
{
    if (Options == nullptr || Options->empty()) return {};
    std::vector<FPair> Pairs(Options->begin(), Options->end());
    return Encode(Pairs);
}

std::string ZorvCreativeOptions::Encode(std::span<const FPair> Pairs)
{
    std::vector<const FPair*> Sorted;
    Sorted.reserve(Pairs.size());
    for (const FPair& Pair : Pairs) Sorted.push_back(&Pair);
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const FPair* A, const FPair* B) { return Utf16Less(A->first, B->first); });
    std::string Out;
    for (const FPair* Pair : Sorted)
    {
        if (!Out.empty()) Out += '&';
        OptionsEscape(Out, Pair->first);
        Out += '=';
        OptionsEscape(Out, Pair->second);
    }
    return Out;
}

std::vector<ZorvCreativeOptions::FPair> ZorvCreativeOptions::Decode(std::string_view Text)
{
    std::vector<FPair> Pairs;
    size_t Start = 0;
    while (Start <= Text.size())
    {
        const size_t Amp = std::min(Text.find('&', Start), Text.size());
        const std::string_view Piece = Text.substr(Start, Amp - Start);
        Start = Amp + 1;
        const size_t Equals = Piece.find('=');
        if (Piece.empty() || Equals == std::string_view::npos || Equals == 0) continue;
        Pairs.emplace_back(OptionsUnescape(Piece.substr(0, Equals)), OptionsUnescape(Piece.substr(Equals + 1)));
    }
    return Pairs;
}

std::vector<ZorvCreativeOptions::FPair> ZorvCreativeOptions::Decode(const std::optional<std::string>& Text)
{
    return Text ? Decode(std::string_view(*Text)) : std::vector<FPair>{};
}

// ---- Ids --------------------------------------------------------------------------------------

uint32_t ZorvCreativeOptions::StrCrc32(std::string_view Text)
{
    if (Text.empty()) return 0;
    uint32_t Register = 0xFFFFFFFFu;
    const auto Feed = [&](uint8_t Byte) { Register = OptionsCrcTable[(Register ^ Byte) & 0xFF] ^ (Register >> 8); };
    std::array<uint16_t, 2> Units{};
    for (size_t At = 0; At < Text.size();)
    {
        const size_t Count = OptionsUtf16Units(OptionsNextCodePoint(Text, At), Units);
        for (size_t Index = 0; Index < Count; ++Index)
        {
            Feed(uint8_t(Units[Index] & 0xFF));
            Feed(uint8_t(Units[Index] >> 8));
            Feed(0);
            Feed(0);
        }
    }
    return ~Register;
}

uint64_t ZorvCreativeOptions::IdOf(std::string_view Key, std::string_view Value)
{
    return (uint64_t(StrCrc32(Key)) << 32) | StrCrc32(Value);
}

// ---- Components and publishing -----------------------------------------------------------------

UZorvActorOptionsComponent* ZorvCreativeOptions::ComponentOf(UWorld& World, AActor& Actor)
{
    if (!AnyInProcess()) return nullptr;
    FState& State = OptionsStateForWorker(World);
    if (!State.bCreative) return nullptr;
    if (UZorvActorOptionsComponent* Known = State.Lookup.Find(Actor)) return Known;

    // The first time for this actor (or a known actor without a component):
    // one thread of the world at a time. A device that carries option
    // defaults is published by the next creative tick, on the tick thread:
    // during the replication pass other workers read the plot's pool and the
    // device itself, which a publication changes.
    std::lock_guard Guard(State.FirstTimeLock);
    const TWeakObjectPtr<AActor> Key(&Actor);
    if (const auto Found = State.Components.find(Key); Found != State.Components.end()) return Found->second;
    if (!State.Examined.insert(Key).second) return nullptr;
    State.Lookup.Insert(Actor, nullptr);
    if (dynamic_cast<const ABuildingActor*>(&Actor) == nullptr || !World.Options[CreativeSettings::OptionDefaults])
        return nullptr;
    const ZorvCreativeKnobs::FDefaults* Defaults = ZorvCreativeKnobs::DefaultsFor(Actor);
    if (Defaults != nullptr && !Defaults->empty()) State.Deferred.push_back(Key);
    return nullptr;
}

void ZorvCreativeOptions::Publish(UWorld& World, AActor& Actor, const FOptionMap& Options)
{
    const std::optional<FVector> Location = Actor.bHasLocation ? std::optional<FVector>(Actor.Location) : std::nullopt;
    if (AZorvVolume* Volume = ZorvCreative::VolumeAt(World, Location))
        Publish(World, *Volume, Actor, ToyComponentName, Options, false);
}

void ZorvCreativeOptions::Publish(UWorld& World, AZorvVolume& Volume, AActor& Target, std::string_view ComponentName,
                                  const FOptionMap& Options, bool bIsland)
{
    FState& State = World.GetSubsystem<FState>();
    const TWeakObjectPtr<AActor> VolumeKey(&Volume);
    auto PoolAt = State.Pools.find(VolumeKey);
    if (PoolAt == State.Pools.end() || !PoolAt->second.Actor.IsValid())
    {
        FActorSpawnParameters Params;
        Params.ObjectFlags = OptionsSpawnFlags;
        auto* Pool = dynamic_cast<AZorvPropertyOverrideReplShared*>(World.TrySpawnActor(
            GUClassArray::StaticClass<AZorvPropertyOverrideReplShared>(), Params, "ZorvCreativeOptions.Publish"));
        if (Pool == nullptr) return;
        Pool->Role = ENetRole::Authority;
        Pool->Owner = &Volume;
        Pool->SetReplicates(true);
        PoolAt = State.Pools.insert_or_assign(VolumeKey, FPool{Pool, {}}).first;
        Log::Format("ZorvCreativeOptions: {} has an override pool of its own now ({}).", Volume.Name.ToString(),
                    Pool->Name.ToString());
    }
    FPool& Pool = PoolAt->second;
    AZorvPropertyOverrideReplShared& PoolActor = *Pool.Actor.Get();

    const TWeakObjectPtr<AActor> TargetKey(&Target);
    UZorvActorOptionsComponent*& Component = State.Components[TargetKey];
    if (Component == nullptr)
    {
        Component = UObjectGlobals::NewObject<UZorvActorOptionsComponent>(
            &Target, GUClassArray::StaticClass<UZorvActorOptionsComponent>(),
            FNameHelper::MakeDetectNumber(ComponentName, EFindName::Add), OptionsComponentFlags);
        State.Lookup.Insert(Target, Component);
    }

    bool bGrew = false;
    Component->OptionIds.clear();
    for (const auto& [Key, Value] : OptionsValuesOf(World, Target, Options, bIsland))
    {
        const uint64_t Id = IdOf(Key, Value);
        Component->OptionIds.push_back(Id);
        if (!Pool.Ids.insert(Id).second) continue;
        FPropertyOverrideRepl Item;
        Item.OptionName = Key;
        Item.OptionValue = Value;
        Item.ReplicationId = -1;
        PoolActor.ReplOverrides.Add(std::move(Item));
        bGrew = true;
    }
    if (bGrew) Component->HoldUntil = World.TimeSeconds + HoldSeconds;
    PoolActor.FlushNetDormancy();
    Target.FlushNetDormancy();
}

void ZorvCreativeOptions::PublishIsland(UWorld& World, AZorvVolume& Volume, std::span<const FPair> Settings)
{
    FOptionMap Mapped;
    size_t Kept = 0;
    for (const auto& [Key, Value] : Settings)
    {
        if (Key.find(':') == std::string::npos || OptionsStartsWithReserved(Key)) continue;
        ++Kept;
        Mapped.try_emplace(Key).first->second = ZorvCreativeKnobs::StoredScoped(Key, Value);
    }
    FState& State = World.GetSubsystem<FState>();
    if (Mapped.empty() && !State.Components.contains(TWeakObjectPtr<AActor>(&Volume))) return;
    Publish(World, Volume, Volume, IslandComponentName, Mapped, true);
    Log::Format("ZorvCreativeOptions: {}'s {} holds {} island setting(s).", Volume.Name.ToString(), IslandComponentName,
                Kept);
}

void ZorvCreativeOptions::Update(APlayerController& Controller, FRpcObjectOrPathRef Target,
                                 const std::vector<std::string>* Keys, const std::vector<std::string>* Values)
{
    UWorld* World = Controller.GetWorld();
    if (World == nullptr) return;
    static const std::vector<std::string> NoTexts;
    const std::vector<std::string>& KeyList = Keys != nullptr ? *Keys : NoTexts;
    const std::vector<std::string>& ValueList = Values != nullptr ? *Values : NoTexts;
    AActor* Actor = dynamic_cast<AActor*>(Target.Object);
    if (Actor == nullptr || Actor->bActorIsBeingDestroyed)
    {
        const std::string What = Target.Object != nullptr && Target.Object->Class != nullptr
                                     ? Target.Object->Class->Name.ToString()
                                     : "nothing";
        if (Log::WantsPeerLine())
            Log::Line(fmt::format("ZorvCreativeOptions: ServerUpdateActorOptions from {} names no actor this server has "
                                  "({}); keys [{}] values [{}].",
                                  Controller.Name.ToString(), What, OptionsLoggedPairList(KeyList, ValueList, false),
                                  OptionsLoggedPairList(ValueList, KeyList, false)));
        return;
    }
    const std::optional<FVector> Location = Actor->bHasLocation ? std::optional<FVector>(Actor->Location) : std::nullopt;
    if (!Controller.bIsCreativeModeEnabled || !ZorvCreative::OwnIslandContains(*World, Controller, Location))
    {
        Log::FormatFromPeer("ZorvCreativeOptions: {} may not change {}'s options (not on their own island) - refused.",
                            Controller.Name.ToString(), Actor->Name.ToString());
        return;
    }
    if (Keys == nullptr || Values == nullptr || Keys->size() != Values->size())
    {
        Log::FormatFromPeer("ZorvCreativeOptions: {} - {} key(s) for {} value(s), ignored.", Actor->Name.ToString(),
                            KeyList.size(), ValueList.size());
        return;
    }

    // Bounds: a client decides how many options it sends and how long they
    // are, and every new pair grows its plot's pool for the world's life.
    const size_t MaxKeys = size_t(World->Options[CreativeSettings::OptionMaxKeys]);
    const size_t MaxKey = size_t(World->Options[CreativeSettings::OptionMaxKeyLength]);
    const size_t MaxValue = size_t(World->Options[CreativeSettings::OptionMaxValueLength]);
    const size_t MaxPool = size_t(World->Options[CreativeSettings::OptionMaxPoolItems]);
    const auto Refuse = [&](std::string_view Why) {
        Log::FormatFromPeer("ZorvCreativeOptions: {} may not set {} [{}]: {} - refused.", Controller.Name.ToString(),
                            Actor->Name.ToString(), OptionsLoggedPairList(KeyList, ValueList, true), Why);
    };
    for (size_t Index = 0; Index < Keys->size(); ++Index)
    {
        // The save keeps a device's items and channels under these keys:
        // a client's option of that name would come back as either.
        if (OptionsStartsWithReserved((*Keys)[Index])) return Refuse("keys starting with \"__\" are the server's own");
        if ((*Keys)[Index].size() > MaxKey || (*Values)[Index].size() > MaxValue)
            return Refuse(fmt::format("keys hold at most {} and values {} characters", MaxKey, MaxValue));
    }
    FState& State = World->GetSubsystem<FState>();
    FOptionMap After;
    if (const FOptionMap* Before = OptionsOf(*World, *Actor)) After = *Before;
    for (size_t Index = 0; Index < Keys->size(); ++Index) After.try_emplace((*Keys)[Index]).first->second = (*Values)[Index];
    if (After.size() > MaxKeys) return Refuse(fmt::format("a device keeps at most {} options", MaxKeys));
    if (AZorvVolume* Volume = ZorvCreative::VolumeAt(*World, Location))
    {
        const auto PoolAt = State.Pools.find(TWeakObjectPtr<AActor>(Volume));
        const size_t Held = PoolAt != State.Pools.end() ? PoolAt->second.Ids.size() : 0;
        size_t Added = 0;
        for (const auto& [Key, Value] : OptionsValuesOf(*World, *Actor, After, false))
            Added += PoolAt == State.Pools.end() || !PoolAt->second.Ids.contains(IdOf(Key, Value));
        if (Held + Added > MaxPool) return Refuse(fmt::format("a plot's pool holds at most {} options", MaxPool));
    }

    std::vector<FPair> Pairs;
    Pairs.reserve(Keys->size());
    for (size_t Index = 0; Index < Keys->size(); ++Index) Pairs.emplace_back((*Keys)[Index], (*Values)[Index]);
    Set(*World, *Actor, Pairs);
    if (ExactClass::IsExactly<AZorvMinigameSettingsBuilding>(Actor)) ZorvCreative::SetIslandOptions(Controller, Keys, Values);
    if (auto* Building = dynamic_cast<ABuildingActor*>(Actor); Building != nullptr && ZorvCreativeBarrels::IsBarrel(*Building))
        ZorvCreativeBarrels::ApplySettings(*World, *Building);
    Log::FormatFromPeer("ZorvCreativeOptions: {} set {} [{}]", Controller.Name.ToString(), Actor->Name.ToString(),
                        OptionsLoggedPairList(*Keys, *Values, true));
}

void ZorvCreativeOptions::Tick(UWorld& World)
{
    FState& State = World.GetSubsystem<FState>();
    if (!State.bCreative)
    {
        // Only the creative tick calls here: from now on the actor channel
        // asks this world for components.
        State.bCreative = true;
        CreativeWorlds.fetch_add(1, std::memory_order_relaxed);
    }
    // No replication pass runs now: tables the workers stopped reading go.
    State.Lookup.Reclaim();
    const float Now = World.TimeSeconds;
    // The devices the replication workers found carrying option defaults.
    std::vector<TWeakObjectPtr<AActor>> Deferred;
    Deferred.swap(State.Deferred);
    static const FOptionMap None;
    for (const TWeakObjectPtr<AActor>& Key : Deferred)
    {
        AActor* Actor = Key.Get();
        if (Actor == nullptr || Actor->bActorIsBeingDestroyed || State.Components.contains(Key)) continue;
        const auto Stored = State.Options.find(Key);
        Publish(World, *Actor, Stored != State.Options.end() ? Stored->second : None);
    }
    // The options and components of destroyed actors go, and the marks of
    // actors whose memory is gone, whether or not island saves run.
    if (Now >= State.NextPrune)
    {
        State.NextPrune = Now + OptionsPruneSeconds;
        Prune(World);
    }
    for (const auto& [Actor, Component] : State.Components)
    {
        if (Component->HoldUntil == 0.0f || Now < Component->HoldUntil) continue;
        Component->HoldUntil = 0.0f;
        if (AActor* Live = Actor.Get(); Live != nullptr && !Live->bActorIsBeingDestroyed) Live->FlushNetDormancy();
    }
}

} // namespace vorel
