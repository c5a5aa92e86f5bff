#include "Rpc/NativeRpcHandlers.h"

#include "Core/Class.h"
#include "Core/ExactClass.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Core/ServerClass.h"
#include "Rpc/RpcSettings.h"
#include "Rpc/ServerRpcRow.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace vorel
{

FRpcDef::FRpcDef(std::string_view InName, const std::span<const FRpcParamDef>* InParams, FRpcHandler InHandler,
                 bool bInCheckConsumed, bool bInDumpPayload)
    : Name(InName), Handler(InHandler), CheckConsumed(bInCheckConsumed), DumpPayload(bInDumpPayload)
{
    if (InParams == nullptr)
        throw std::invalid_argument("paramDefs: FRpcDef '" + std::string(InName) +
                                    "' was given a null parameter list - a shared FRpcParamDef[] is most likely "
                                    "declared after the dictionary that references it.");
    Params = *InParams;
}

namespace
{

// The tables of the client contract, in their declaration order: the ones
// the start-up check reports on.
constexpr std::string_view ContractTables[] = {
    "PlayerControllerRpcs", "MarkerComponentRpcs",           "InteractionComponentRpcs",
    "PawnRpcs",             "PlayerStateRpcs",               "WeaponRpcs",
    "BroadcastRemoteClientInfoRpcs", "AbilitySystemComponentRpcs", "ThrownAbilityRpcs",
};

size_t ContractIndexOf(std::string_view Name)
{
    return size_t(std::find(std::begin(ContractTables), std::end(ContractTables), Name) - std::begin(ContractTables));
}

// The rows the features registered, until the tables are built from them.
struct FRegisteredRows
{
    std::mutex Lock;
    std::vector<std::span<const FServerRpcRow>> Lists;
    bool bBuilt = false;
};

FRegisteredRows& RegisteredRows()
{
    static FRegisteredRows Rows;
    return Rows;
}

[[noreturn]] void ThrowRowError(const FServerRpcRow& Row, std::string_view Problem)
{
    throw std::logic_error("NativeRpcHandlers: " + std::string(Row.Table != nullptr ? Row.Table->Name : "?") + "." +
                           std::string(Row.Name) + " " + std::string(Problem));
}

// Every table, built from the rows the first time anything of them is asked
// for (a function-local static: the language's once-only guard), then only
// read.
struct FTables
{
    // One table per table record the rows name; a deque keeps them in place.
    std::deque<FRpcTable> Tables;
    std::unordered_map<const FServerClass*, const FRpcTable*> ActorsByExactClass;
    std::unordered_map<const FServerClass*, const FRpcTable*> SubObjectsByExactClass;
    struct FDerived
    {
        bool (*IsInstance)(const UObject&) = nullptr;
        const FRpcTable* Table = nullptr;
    };
    // The tables that objects of derived classes take, contract order first.
    std::vector<FDerived> DerivedActors;
    FRpcTable Empty;
    std::vector<FNamedRpcTable> Contract;

    FTables()
    {
        FRegisteredRows& Registered = RegisteredRows();
        std::lock_guard Guard(Registered.Lock);
        Registered.bBuilt = true;

        struct FBuilding
        {
            const FRpcTableDecl* Decl = nullptr;
            FRpcTable* Table = nullptr;
        };
        std::vector<FBuilding> Building;
        for (const std::span<const FServerRpcRow> List : Registered.Lists)
            for (const FServerRpcRow& Row : List)
            {
                if (Row.Table == nullptr || Row.Handler == nullptr || Row.Table->Class == nullptr)
                    ThrowRowError(Row, "has no table or no handler");
                auto Found = std::find_if(Building.begin(), Building.end(),
                                          [&](const FBuilding& Entry) { return Entry.Decl == Row.Table; });
                if (Found == Building.end())
                {
                    for (const FBuilding& Entry : Building)
                        if (Entry.Decl->Name == Row.Table->Name) ThrowRowError(Row, "names a second table of that name");
                    Found = Building.insert(Building.end(), FBuilding{Row.Table, &Tables.emplace_back()});
                }
                FRpcDef Def(Row.Name, &Row.Params, Row.Handler, Row.CheckConsumed, Row.DumpPayload);
                Def.ControllerHandler = Row.ControllerHandler;
                Def.Table = Row.Table;
                // Two features claiming one RPC is a programming error, not
                // something one of them may quietly win.
                if (!Found->Table->emplace(std::string(Row.Name), Def).second) ThrowRowError(Row, "is registered twice");
            }

        for (const FBuilding& Entry : Building)
        {
            const FServerClass* Class = &Entry.Decl->Class();
            if (Entry.Decl->IsInstance != nullptr && !Entry.Decl->bSubObject) continue;
            auto& ByClass = Entry.Decl->bSubObject ? SubObjectsByExactClass : ActorsByExactClass;
            if (!ByClass.emplace(Class, Entry.Table).second)
                throw std::logic_error("NativeRpcHandlers: two tables of the class " + std::string(Class->Name));
        }
        // Rows register in the order the program starts their files, which
        // no file decides: the tables of derived classes are tried in the
        // contract's order, then by name.
        std::vector<std::pair<const FRpcTableDecl*, FDerived>> Ordered;
        for (const FBuilding& Entry : Building)
            if (Entry.Decl->IsInstance != nullptr && !Entry.Decl->bSubObject)
                Ordered.push_back({Entry.Decl, {Entry.Decl->IsInstance, Entry.Table}});
        std::sort(Ordered.begin(), Ordered.end(), [](const auto& A, const auto& B) {
            const size_t IndexA = ContractIndexOf(A.first->Name);
            const size_t IndexB = ContractIndexOf(B.first->Name);
            return IndexA != IndexB ? IndexA < IndexB : A.first->Name < B.first->Name;
        });
        for (const auto& [Decl, Derived] : Ordered) DerivedActors.push_back(Derived);

        for (const std::string_view Name : ContractTables)
        {
            const auto Found = std::find_if(Building.begin(), Building.end(),
                                            [&](const FBuilding& Entry) { return Entry.Decl->Name == Name; });
            Contract.push_back({Name, Found != Building.end() ? Found->Table : &Empty});
        }
    }

    const FRpcTable& Named(size_t Index) const { return *Contract[Index].Table; }
};

const FTables& BuiltTables()
{
    static const FTables Built;
    return Built;
}

} // namespace

FServerRpcRegistrar::FServerRpcRegistrar(std::span<const FServerRpcRow> Rows)
{
    FRegisteredRows& Registered = RegisteredRows();
    std::lock_guard Guard(Registered.Lock);
    if (Registered.bBuilt)
        throw std::logic_error("NativeRpcHandlers: rows registered after the tables were built" +
                               (Rows.empty() ? std::string() : " (" + std::string(Rows.front().Name) + ")"));
    Registered.Lists.push_back(Rows);
}

// ---- Look-ups ---------------------------------------------------------------------------

const FRpcTable* NativeRpcHandlers::Get(const AActor* Actor)
{
    if (Actor == nullptr) return nullptr;
    const FTables& Built = BuiltTables();
    if (Actor->Class != nullptr && Actor->Class->ServerClass != nullptr)
        if (const auto Found = Built.ActorsByExactClass.find(Actor->Class->ServerClass);
            Found != Built.ActorsByExactClass.end())
            return Found->second;
    for (const FTables::FDerived& Derived : Built.DerivedActors)
        if (Derived.IsInstance(*Actor)) return Derived.Table;
    return nullptr;
}

const FRpcTable* NativeRpcHandlers::GetForSubObject(const UObject* SubObject)
{
    if (SubObject == nullptr || SubObject->Class == nullptr || SubObject->Class->ServerClass == nullptr) return nullptr;
    const FTables& Built = BuiltTables();
    const auto Found = Built.SubObjectsByExactClass.find(SubObject->Class->ServerClass);
    return Found != Built.SubObjectsByExactClass.end() ? Found->second : nullptr;
}

const FRpcTable& NativeRpcHandlers::PlayerControllerRpcs() { return BuiltTables().Named(0); }
const FRpcTable& NativeRpcHandlers::MarkerComponentRpcs() { return BuiltTables().Named(1); }
const FRpcTable& NativeRpcHandlers::InteractionComponentRpcs() { return BuiltTables().Named(2); }
const FRpcTable& NativeRpcHandlers::PawnRpcs() { return BuiltTables().Named(3); }
const FRpcTable& NativeRpcHandlers::PlayerStateRpcs() { return BuiltTables().Named(4); }
const FRpcTable& NativeRpcHandlers::WeaponRpcs() { return BuiltTables().Named(5); }
const FRpcTable& NativeRpcHandlers::BroadcastRemoteClientInfoRpcs() { return BuiltTables().Named(6); }
const FRpcTable& NativeRpcHandlers::AbilitySystemComponentRpcs() { return BuiltTables().Named(7); }
const FRpcTable& NativeRpcHandlers::ThrownAbilityRpcs() { return BuiltTables().Named(8); }
std::span<const FNamedRpcTable> NativeRpcHandlers::Tables() { return BuiltTables().Contract; }

const std::span<const FRpcParamDef>& NativeRpcHandlers::EmptyParams()
{
    static const std::span<const FRpcParamDef> Empty{NoRpcParams};
    return Empty;
}

// ---- Parameterless entries --------------------------------------------------------------

FRpcDef NativeRpcHandlers::NoParams(std::string_view Name, FControllerRpcHandler Handler)
{
    FRpcDef Def(Name, &EmptyParams(), &NoParamsWrapper);
    Def.ControllerHandler = Handler;
    return Def;
}

void NativeRpcHandlers::NoParamsWrapper(const FRpcDef& Def, AActor& Receiver, const FRpcArgs&)
{
    // A client decides how often it sends these: the line is the peer's.
    if (NetDebugLog::VerboseEnabled())
        Log::FormatFromPeer("NativeRpcHandlers: {} on {}", Def.Name, Receiver.Name.ToString());
    if (Def.ControllerHandler != nullptr && ExactClass::IsExactly<APlayerController>(&Receiver))
        Def.ControllerHandler(static_cast<APlayerController&>(Receiver));
}

// ---- Start-up check ---------------------------------------------------------------------

std::string NativeRpcHandlers::VerifyRpcTablesLine(std::span<const FNamedRpcTable> TableList)
{
    size_t Total = 0;
    std::string Empty;
    for (const FNamedRpcTable& Named : TableList)
    {
        const size_t Count = Named.Table != nullptr ? Named.Table->size() : 0;
        Total += Count;
        if (Count != 0) continue;
        if (!Empty.empty()) Empty += ", ";
        Empty += Named.Name;
    }
    if (!Empty.empty()) return "NativeRpcHandlers: " + Empty + " built EMPTY - check declaration order.";
    return "NativeRpcHandlers: all " + std::to_string(TableList.size()) + " RPC tables built, " + std::to_string(Total) +
           " handlers.";
}

void NativeRpcHandlers::VerifyRpcTables() { Log::Line(VerifyRpcTablesLine(Tables())); }

// ---- Per-world state --------------------------------------------------------------------

void NativeRpcHandlers::FRpcHandlerState::Initialize()
{
    Seed = World != nullptr ? World->Options[RpcSettings::LootSeed] : DefaultSeed;
    Random = FSubtractiveRandom(Seed);
}

} // namespace vorel
