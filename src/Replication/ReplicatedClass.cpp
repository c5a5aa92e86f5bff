#include "Replication/ReplicatedClass.h"

#include "Core/Class.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Actor.h"

#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace vorel
{

FReplicatedClass::FReplicatedClass(const FReplicatedClass& Other)
    : Name(Other.Name)
    , Type(Other.Type)
    , Parent(Other.Parent)
    , bRegistered(Other.bRegistered)
    , bSubclassesShare(Other.bSubclassesShare)
    , IsInstance(Other.IsInstance)
    , Layout(Other.Layout)
    , PickLayout(Other.PickLayout)
    , InitialSet(Other.InitialSet)
    , FrequencyCap(Other.FrequencyCap)
    , Traits(Other.Traits)
    , RefHeldUntilAcked(Other.RefHeldUntilAcked)
    , RefHoldOn(Other.RefHoldOn)
    , ChainFacts(Other.ChainFacts)
    , CustomDelta(Other.CustomDelta)
{
}

bool FReplicatedClass::StandsFor(const AActor& Actor) const
{
    // type_info's equality compares the name pointers first, which match
    // for the same type: the usual case costs one comparison.
    return *Type == typeid(Actor);
}

namespace
{

// Records registered from static objects, before main.
std::vector<FReplicatedClassDecl>& ReplicatedClassStaticDecls()
{
    static std::vector<FReplicatedClassDecl> Decls;
    return Decls;
}

std::atomic<bool> ReplicatedClassesFrozen{false};

[[noreturn]] void ReplicatedClassFail(const std::string& What)
{
    throw std::logic_error("ReplicatedClass: " + What);
}

class FReplicatedClassRegistry
{
public:
    FReplicatedClassRegistry()
    {
        std::vector<FReplicatedClassDecl> Decls = NativeRepLayouts::Tables().Classes;
        ReplicatedClassesFrozen.store(true);
        const std::vector<FReplicatedClassDecl>& Extra = ReplicatedClassStaticDecls();
        Decls.insert(Decls.end(), Extra.begin(), Extra.end());

        std::unordered_map<std::type_index, size_t> DeclIndex;
        for (size_t Index = 0; Index < Decls.size(); ++Index)
        {
            const FReplicatedClassDecl& Decl = Decls[Index];
            if (Decl.Type == nullptr || Decl.IsInstance == nullptr)
                ReplicatedClassFail("a record without its type: " + std::string(Decl.Name));
            if (!DeclIndex.emplace(std::type_index(*Decl.Type), Index).second)
                ReplicatedClassFail("two records for " + std::string(Decl.Name));
        }
        std::vector<FReplicatedClass*> Resolved(Decls.size(), nullptr);
        std::vector<int32_t> Depth(Decls.size(), -1);
        std::vector<bool> InProgress(Decls.size(), false);
        const auto Resolve = [&](auto& Self, size_t Index) -> FReplicatedClass* {
            if (Resolved[Index] != nullptr) return Resolved[Index];
            const FReplicatedClassDecl& Decl = Decls[Index];
            if (InProgress[Index]) ReplicatedClassFail(std::string(Decl.Name) + " is its own ancestor");
            InProgress[Index] = true;
            const FReplicatedClass* Parent = nullptr;
            if (Decl.Parent != nullptr)
            {
                const auto Found = DeclIndex.find(std::type_index(*Decl.Parent));
                if (Found == DeclIndex.end())
                    ReplicatedClassFail(std::string(Decl.Name) + " names a parent without a record");
                Parent = Self(Self, Found->second);
                Depth[Index] = Depth[Found->second] + 1;
            }
            else
            {
                Depth[Index] = 0;
            }
            FReplicatedClass& Record = Records.emplace_back();
            if (Parent != nullptr)
            {
                Record.Layout = Parent->Layout;
                Record.PickLayout = Parent->PickLayout;
                Record.InitialSet = Parent->InitialSet;
                Record.FrequencyCap = Parent->FrequencyCap;
                Record.Traits = Parent->Traits;
                Record.RefHeldUntilAcked = Parent->RefHeldUntilAcked;
                Record.RefHoldOn = Parent->RefHoldOn;
                Record.ChainFacts = Parent->ChainFacts;
            }
            Record.Name = Decl.Name;
            Record.Type = Decl.Type;
            Record.Parent = Parent;
            Record.bRegistered = true;
            Record.bSubclassesShare = Decl.bSubclassesShare;
            Record.IsInstance = Decl.IsInstance;
            if (Decl.Layout != nullptr || Decl.PickLayout != nullptr)
            {
                Record.Layout = Decl.Layout;
                Record.PickLayout = Decl.PickLayout;
            }
            if (Decl.InitialSet != nullptr) Record.InitialSet = Decl.InitialSet;
            if (Decl.FrequencyCap != nullptr) Record.FrequencyCap = Decl.FrequencyCap;
            Record.Traits = uint16_t((Record.Traits & ~Decl.TraitsStated) | (Decl.Traits & Decl.TraitsStated));
            if (!Decl.RefHeldUntilAcked.empty())
            {
                Record.RefHeldUntilAcked = Decl.RefHeldUntilAcked;
                Record.RefHoldOn = Decl.RefHoldOn;
            }
            if (Decl.ChainFacts != nullptr) Record.ChainFacts = Decl.ChainFacts;
            Record.CustomDelta = Decl.CustomDelta;
            if (Record.Layout == nullptr && Record.PickLayout == nullptr)
                ReplicatedClassFail(std::string(Decl.Name) + " has no layout");
            Resolved[Index] = &Record;
            return &Record;
        };
        for (size_t Index = 0; Index < Decls.size(); ++Index) Resolve(Resolve, Index);
        for (size_t Index = 0; Index < Decls.size(); ++Index)
        {
            ByType.emplace(std::type_index(*Decls[Index].Type), Resolved[Index]);
            if (Decls[Index].bSubclassesShare) Sharing.push_back({Resolved[Index], Depth[Index]});
        }
        if (Sharing.empty()) ReplicatedClassFail("no record that every actor shares");
    }

    const FReplicatedClass* Registered(const std::type_info& Type) const
    {
        const auto Found = ByType.find(std::type_index(Type));
        return Found != ByType.end() ? Found->second : nullptr;
    }

    // The record standing for a class without one: the deepest sharing
    // record whose class the actor is an instance of, made once per class.
    const FReplicatedClass& Unregistered(const AActor& Actor)
    {
        const std::type_index Type(typeid(Actor));
        std::lock_guard Lock(UnregisteredMutex);
        const auto Found = UnregisteredByType.find(Type);
        if (Found != UnregisteredByType.end()) return *Found->second;
        const FReplicatedClass* Shared = nullptr;
        int32_t SharedDepth = -1;
        for (const FSharing& Candidate : Sharing)
        {
            if (Candidate.Depth > SharedDepth && Candidate.Record->IsInstance(Actor))
            {
                Shared = Candidate.Record;
                SharedDepth = Candidate.Depth;
            }
        }
        if (Shared == nullptr) ReplicatedClassFail("an actor that no record stands for");
        FReplicatedClass& Made = UnregisteredRecords.emplace_back(*Shared);
        Made.Type = &typeid(Actor);
        Made.Parent = Shared;
        Made.bRegistered = false;
        // The custom-delta fields are exactly their class's.
        Made.CustomDelta = nullptr;
        UnregisteredByType.emplace(Type, &Made);
        return Made;
    }

private:
    struct FSharing
    {
        const FReplicatedClass* Record;
        int32_t Depth;
    };
    std::deque<FReplicatedClass> Records;
    std::unordered_map<std::type_index, const FReplicatedClass*> ByType;
    std::vector<FSharing> Sharing;

    std::mutex UnregisteredMutex;
    std::deque<FReplicatedClass> UnregisteredRecords;
    std::unordered_map<std::type_index, const FReplicatedClass*> UnregisteredByType;
};

FReplicatedClassRegistry& ReplicatedClassRegistry()
{
    // Never destroyed: a channel may be freed while the process exits.
    static FReplicatedClassRegistry* const Registry = new FReplicatedClassRegistry();
    return *Registry;
}

} // namespace

const FReplicatedClass* RegisteredClass(const std::type_info& Type)
{
    return ReplicatedClassRegistry().Registered(Type);
}

const FReplicatedClass& ReplicatedClassOf(const AActor& Actor)
{
    return KeptClassRecord(Actor, Actor.Class != nullptr ? &Actor.Class->ReplicatedClass : nullptr,
                           [&]() -> const FReplicatedClass& {
                               FReplicatedClassRegistry& Registry = ReplicatedClassRegistry();
                               const FReplicatedClass* Record = Registry.Registered(typeid(Actor));
                               return Record != nullptr ? *Record : Registry.Unregistered(Actor);
                           });
}

FReplicatedClassRegistrar::FReplicatedClassRegistrar(const FReplicatedClassDecl& Decl)
{
    if (ReplicatedClassesFrozen.load()) ReplicatedClassFail("registered after the first lookup: " + std::string(Decl.Name));
    ReplicatedClassStaticDecls().push_back(Decl);
}

} // namespace vorel
