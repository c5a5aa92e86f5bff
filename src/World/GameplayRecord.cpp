#include "World/GameplayRecord.h"

#include "Core/Class.h"
#include "Core/Vector.h"
#include "World/Actor.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace vorel
{

namespace
{

std::vector<FGameplayRecordDecl>& GameplayRecordStaticDecls()
{
    static std::vector<FGameplayRecordDecl> Decls;
    return Decls;
}

std::atomic<bool> GameplayRecordsFrozen{false};

[[noreturn]] void GameplayRecordFail(const std::string& What)
{
    throw std::logic_error("GameplayRecord: " + What);
}

// The steps of one facet: the parent's, with the class's own merged in by
// order (an ancestor's step at the same order gives way to it).
template <typename TStep>
void MergeSteps(std::vector<TStep>& Steps, const TStep& Own)
{
    if (!Own) return;
    std::erase_if(Steps, [&](const TStep& Step) { return Step.Order == Own.Order; });
    Steps.insert(std::upper_bound(Steps.begin(), Steps.end(), Own,
                                  [](const TStep& A, const TStep& B) { return A.Order < B.Order; }),
                 Own);
}

// A facet with one value: the class's own, from at most one of its decls,
// over what it inherited.
template <typename T>
void TakeOwn(T& Into, const T& Own, bool bSet, bool& bTaken, std::string_view Class, std::string_view What)
{
    if (!bSet) return;
    if (bTaken) GameplayRecordFail("two " + std::string(What) + " for " + std::string(Class));
    bTaken = true;
    Into = Own;
}

template <typename TStep>
void CheckOwnOrder(std::vector<int32_t>& Seen, const TStep& Own, std::string_view Class, std::string_view Facet)
{
    if (!Own) return;
    if (std::find(Seen.begin(), Seen.end(), Own.Order) != Seen.end())
        GameplayRecordFail("two " + std::string(Facet) + " steps at order " + std::to_string(Own.Order) + " for " +
                           std::string(Class));
    Seen.push_back(Own.Order);
}

class FGameplayRecordRegistry
{
public:
    FGameplayRecordRegistry()
    {
        GameplayRecordsFrozen.store(true);
        // Every class's decls, grouped, in registration order.
        std::unordered_map<std::type_index, std::vector<const FGameplayRecordDecl*>> ByClass;
        std::vector<std::type_index> Order;
        for (const FGameplayRecordDecl& Decl : GameplayRecordStaticDecls())
        {
            const bool bRoot = Decl.Type != nullptr && *Decl.Type == typeid(AActor);
            if (Decl.Type == nullptr || Decl.IsInstance == nullptr || (Decl.Parent == nullptr) != bRoot)
                GameplayRecordFail("a record without its type or parent: " + std::string(Decl.Name));
            auto [Found, bNew] = ByClass.try_emplace(std::type_index(*Decl.Type));
            if (bNew) Order.push_back(std::type_index(*Decl.Type));
            if (!Found->second.empty() && Decl.Parent != nullptr && *Found->second.front()->Parent != *Decl.Parent)
                GameplayRecordFail("two parents named for " + std::string(Decl.Name));
            Found->second.push_back(&Decl);
        }

        // The actor's record stands at the root: what every class does unless
        // it says otherwise.
        FGameplayRecord& Root = Records.emplace_back();
        Root.Name = AActor::StaticClassName;
        Root.Type = &typeid(AActor);
        Sharing.push_back({&Root, 0, [](const AActor&) { return true; }});
        Depth.emplace(&Root, 0);
        if (const auto RootDecls = ByClass.find(std::type_index(typeid(AActor))); RootDecls != ByClass.end())
            MergeDecls(Root, RootDecls->second);
        ByType.emplace(std::type_index(typeid(AActor)), &Root);

        std::unordered_map<std::type_index, bool> InProgress;
        const auto Resolve = [&](auto& Self, std::type_index Type) -> const FGameplayRecord* {
            if (const auto Done = ByType.find(Type); Done != ByType.end()) return Done->second;
            const auto Decls = ByClass.find(Type);
            if (Decls == ByClass.end()) return nullptr;
            const FGameplayRecordDecl& First = *Decls->second.front();
            if (InProgress[Type]) GameplayRecordFail(std::string(First.Name) + " is its own ancestor");
            InProgress[Type] = true;
            const FGameplayRecord* Parent = Self(Self, std::type_index(*First.Parent));
            if (Parent == nullptr) GameplayRecordFail(std::string(First.Name) + " names a parent without a record");
            FGameplayRecord& Record = Records.emplace_back();
            Record.Name = First.Name;
            Record.Type = First.Type;
            Record.Parent = Parent;
            Record.Interact = Parent->Interact;
            Record.Shot = Parent->Shot;
            Record.Blast = Parent->Blast;
            Record.BlastReach = Parent->BlastReach;
            Record.Body = Parent->Body;
            Record.ChannelInputs = Parent->ChannelInputs;
            Record.ChannelBlocks = Parent->ChannelBlocks;
            Record.LevelDamage = Parent->LevelDamage;
            Record.RiderEliminated = Parent->RiderEliminated;
            MergeDecls(Record, Decls->second);
            ByType.emplace(Type, &Record);
            Depth.emplace(&Record, Depth.at(Parent) + 1);
            Sharing.push_back({&Record, Depth.at(&Record), First.IsInstance});
            return &Record;
        };
        for (const std::type_index& Type : Order) Resolve(Resolve, Type);
    }

    // The class's own facets over those it inherited.
    static void MergeDecls(FGameplayRecord& Record, const std::vector<const FGameplayRecordDecl*>& Decls)
    {
        std::vector<int32_t> SeenInteract, SeenShot, SeenBlast, SeenBody;
        bool bOwnReach = false;
        bool bOwnBlocks = false;
        bool bOwnRider = false;
        bool bOwnLevelDamage = false;
        for (const FGameplayRecordDecl* Decl : Decls)
        {
            CheckOwnOrder(SeenInteract, Decl->Interact, Record.Name, "interaction");
            CheckOwnOrder(SeenShot, Decl->Shot, Record.Name, "shot");
            CheckOwnOrder(SeenBlast, Decl->Blast, Record.Name, "blast");
            CheckOwnOrder(SeenBody, Decl->Body, Record.Name, "body");
            MergeSteps(Record.Interact, Decl->Interact);
            MergeSteps(Record.Shot, Decl->Shot);
            MergeSteps(Record.Blast, Decl->Blast);
            MergeSteps(Record.Body, Decl->Body);
            for (const FChannelInputRow& Row : Decl->ChannelInputs)
            {
                std::erase_if(Record.ChannelInputs,
                              [&](const FChannelInputRow& Kept) { return Kept.Name == Row.Name; });
                Record.ChannelInputs.push_back(Row);
            }
            TakeOwn(Record.BlastReach, Decl->BlastReach, Decl->BlastReach != nullptr, bOwnReach, Record.Name,
                    "blast reaches");
            TakeOwn(Record.ChannelBlocks, Decl->ChannelBlocks, bool(Decl->ChannelBlocks), bOwnBlocks, Record.Name,
                    "channel block rules");
            TakeOwn(Record.RiderEliminated, Decl->RiderEliminated, Decl->RiderEliminated != nullptr, bOwnRider,
                    Record.Name, "rider rules");
            TakeOwn(Record.LevelDamage, Decl->LevelDamage, bool(Decl->LevelDamage), bOwnLevelDamage, Record.Name,
                    "level-damage rules");
        }
    }

    const FGameplayRecord* Registered(const std::type_info& Type) const
    {
        const auto Found = ByType.find(std::type_index(Type));
        return Found != ByType.end() ? Found->second : nullptr;
    }

    // The record standing for a class without one: its deepest registered
    // ancestor's, made once per class.
    const FGameplayRecord& Unregistered(const AActor& Actor)
    {
        const std::type_index Type(typeid(Actor));
        std::lock_guard Lock(UnregisteredMutex);
        if (const auto Found = UnregisteredByType.find(Type); Found != UnregisteredByType.end()) return *Found->second;
        const FSharing* Nearest = nullptr;
        for (const FSharing& Candidate : Sharing)
            if ((Nearest == nullptr || Candidate.Depth > Nearest->Depth) && Candidate.IsInstance(Actor))
                Nearest = &Candidate;
        FGameplayRecord& Made = UnregisteredRecords.emplace_back(*Nearest->Record);
        Made.Type = &typeid(Actor);
        Made.Parent = Nearest->Record;
        UnregisteredByType.emplace(Type, &Made);
        return Made;
    }

private:
    struct FSharing
    {
        const FGameplayRecord* Record;
        int32_t Depth;
        bool (*IsInstance)(const AActor&);
    };
    std::deque<FGameplayRecord> Records;
    std::unordered_map<std::type_index, const FGameplayRecord*> ByType;
    std::unordered_map<const FGameplayRecord*, int32_t> Depth;
    std::vector<FSharing> Sharing;

    std::mutex UnregisteredMutex;
    std::deque<FGameplayRecord> UnregisteredRecords;
    std::unordered_map<std::type_index, const FGameplayRecord*> UnregisteredByType;
};

FGameplayRecordRegistry& GameplayRecordRegistry()
{
    // Never destroyed: an actor may be looked at while the process exits.
    static FGameplayRecordRegistry* const Registry = new FGameplayRecordRegistry();
    return *Registry;
}

// Runs a facet's steps until one takes the matter.
template <typename TStep, typename... TArgs>
bool RunSteps(const std::vector<TStep>& Steps, TArgs&... Args)
{
    for (const TStep& Step : Steps)
        if (Step.Run(Args...)) return true;
    return false;
}

} // namespace

bool FGameplayRecord::Interacted(FInteraction& Act, AActor& Target) const { return RunSteps(Interact, Act, Target); }

bool FGameplayRecord::Struck(FShotImpact& Impact, AActor& Actor) const { return RunSteps(Shot, Impact, Actor); }

bool FGameplayRecord::Blasted(FBlastImpact& Impact, AActor& Actor) const { return RunSteps(Blast, Impact, Actor); }

bool FGameplayRecord::WithinBlast(const AActor& Actor, const FVector& Location, const FVector& Centre,
                                  float RadiusSquared) const
{
    if (BlastReach != nullptr) return BlastReach(Actor, Location, Centre, RadiusSquared);
    return FVector::DistSquared(Centre, Location) <= RadiusSquared;
}

EBodyVerdict FGameplayRecord::BodyOf(const AActor& Actor, const FBodyQuery& Query, FBodyCapsule& Out) const
{
    for (const FBodyStep& Step : Body)
        if (const EBodyVerdict Verdict = Step.Run(Actor, Query, Out); Verdict != EBodyVerdict::Pass) return Verdict;
    return EBodyVerdict::None;
}

const FChannelInputRow* FGameplayRecord::ChannelInput(std::string_view Field) const
{
    for (const FChannelInputRow& Row : ChannelInputs)
        if (Row.Name == Field) return &Row;
    return nullptr;
}

bool FGameplayRecord::StandsFor(const AActor& Actor) const
{
    // type_info's equality compares the name pointers first: one comparison
    // in the usual case.
    return *Type == typeid(Actor);
}

const FGameplayRecord& GameplayRecordOf(const AActor& Actor)
{
    return KeptClassRecord(Actor, Actor.Class != nullptr ? &Actor.Class->GameplayRecord : nullptr,
                           [&]() -> const FGameplayRecord& {
                               FGameplayRecordRegistry& Registry = GameplayRecordRegistry();
                               const FGameplayRecord* Record = Registry.Registered(typeid(Actor));
                               return Record != nullptr ? *Record : Registry.Unregistered(Actor);
                           });
}

FGameplayRecordDecl RootGameplayRecordDecl(FGameplayRecordDecl Facets)
{
    Facets.Type = &typeid(AActor);
    Facets.Name = AActor::StaticClassName;
    Facets.Parent = nullptr;
    Facets.IsInstance = [](const AActor&) { return true; };
    return Facets;
}

FGameplayRecordRegistrar::FGameplayRecordRegistrar(const FGameplayRecordDecl& Decl)
{
    if (GameplayRecordsFrozen.load())
        GameplayRecordFail("registered after the first lookup: " + std::string(Decl.Name));
    GameplayRecordStaticDecls().push_back(Decl);
}

} // namespace vorel
