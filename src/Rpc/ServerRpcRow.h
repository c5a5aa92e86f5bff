#pragma once

// Server RPCs are rows: the table a command joins (its receiver class), the
// RPC's name, its parameters in wire order and its handler. Each feature
// declares the rows of its own commands in its own folder, beside their
// handlers, and registers them once (FServerRpcRegistrar); the reception's
// tables are built from the registered rows the first time one is asked for
// (NativeRpcHandlers.h), and only read afterwards.
//
// A handler takes its receiver and one typed argument per parameter, in wire
// order: ServerRpcRow<Params, &Handler> checks at compile time that the
// handler's parameters fit the kinds the rows declare, so a row and its
// handler cannot drift. For a parameter whose kind yields a value of type V
// (RpcKindArgument below) the handler takes:
//   std::optional<V> or const V*   the value, or none when it is absent;
//   bool, UObject*                 a Bool's bit, an Object's object: false
//                                  and null when absent;
//   FRpcObjectOrPathRef            an ObjectOrPath's object or path;
//   V or const V&                  a required value: when it is absent the
//                                  handler does not run.
// "Absent" is what the parameter reader says: a presence bit of 0, a
// reference that resolved to nothing, or a read stopped by an optional
// parameter before it (and, from a test, a value of another type).
//
// The receiver: a handler taking AActor& is given the receiving actor as it
// comes (a sub-object's table gives the channel's actor); one taking the
// class of a table that objects of derived classes take too (APawn,
// AZorvWeapon) is given any object of that class; any other class must be
// exactly the receiver's, or the handler does not run.
//
// The entry's handler pointer is a thunk that picks the arguments out of
// the decoded array and calls the typed handler directly: no std::function,
// no allocation on the way.

#include "Core/ExactClass.h"
#include "Core/ServerClass.h"
#include "Replication/RpcParams.h"
#include "Rpc/RpcDef.h"
#include "Rpc/RpcParamRecords.h"
#include "World/Actor.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vorel
{

// The class record of a dispatch table: its name (what the start-up check
// prints), the class whose objects take its RPCs and whether objects of
// derived classes take it too. A receiver class's area declares its table
// once, as an inline constant (World/WorldRpcTables.h, ...); rows name it.
struct FRpcTableDecl
{
    std::string_view Name = {};
    const FServerClass& (*Class)() = nullptr;
    // Set for a table that objects of classes derived from Class take too.
    bool (*IsInstance)(const UObject& Object) = nullptr;
    // A sub-object's table: the handler receives the channel's actor.
    bool bSubObject = false;
};

template <CServerClass T>
bool IsRpcReceiverInstance(const UObject& Object)
{
    return dynamic_cast<const T*>(&Object) != nullptr;
}

// A table of exactly one actor class, of that class and the classes derived
// from it, and of exactly one sub-object class.
template <CServerClass T>
constexpr FRpcTableDecl ExactRpcTable(std::string_view Name)
{
    return {Name, &ServerClassOf<T>, nullptr, false};
}
template <CServerClass T>
constexpr FRpcTableDecl DerivedRpcTable(std::string_view Name)
{
    return {Name, &ServerClassOf<T>, &IsRpcReceiverInstance<T>, false};
}
template <CServerClass T>
constexpr FRpcTableDecl SubObjectRpcTable(std::string_view Name)
{
    return {Name, &ServerClassOf<T>, nullptr, true};
}

// One client RPC the server takes. Rows are constants with static storage;
// the registrar keeps pointers to them.
struct FServerRpcRow
{
    const FRpcTableDecl* Table = nullptr;
    std::string_view Name = {};
    std::span<const FRpcParamDef> Params = {};
    FRpcHandler Handler = nullptr;
    // A parameterless entry's own handler, which its wrapper calls.
    FControllerRpcHandler ControllerHandler = nullptr;
    bool CheckConsumed = false;
    bool DumpPayload = false;
};

// Registers a feature's rows, from a static object beside them. Registering
// after the tables were built is a programming error and throws.
class FServerRpcRegistrar
{
public:
    explicit FServerRpcRegistrar(std::span<const FServerRpcRow> Rows);
};

// The one empty parameter list of every row without parameters.
inline constexpr std::array<FRpcParamDef, 0> NoRpcParams{};

// The two diagnostic flags of a row.
struct FServerRpcFlags
{
    bool CheckConsumed = false;
    bool DumpPayload = false;
};

namespace NativeRpcHandlers
{
// The wrapper of parameterless entries: the verbose line, then the entry's
// controller handler for a receiver that is exactly an APlayerController.
void NoParamsWrapper(const FRpcDef& Def, AActor& Receiver, const FRpcArgs& Args);
} // namespace NativeRpcHandlers

// A parameterless row whose handler is the wrapper; without a handler it is
// acknowledged: decoded, counted and of no effect.
constexpr FServerRpcRow NoParamsRow(const FRpcTableDecl& Table, std::string_view Name,
                                    FControllerRpcHandler Handler = nullptr)
{
    return {&Table, Name, NoRpcParams, &NativeRpcHandlers::NoParamsWrapper, Handler};
}

// A row whose handler reads the arguments itself (the movement handler finds
// its arguments by their parameter names, one handler for five lists).
constexpr FServerRpcRow RawServerRpcRow(const FRpcTableDecl& Table, std::string_view Name,
                                        std::span<const FRpcParamDef> Params, FRpcHandler Handler,
                                        FServerRpcFlags Flags = {})
{
    return {&Table, Name, Params, Handler, nullptr, Flags.CheckConsumed, Flags.DumpPayload};
}

// ---- The typed adapter ------------------------------------------------------------------

// The type of the value a parameter of a kind yields.
template <ERpcParamKind Kind>
struct TRpcKindArgument;

#define VOREL_RPC_KIND_ARGUMENT(Kind, Type)                                                                            \
    template <>                                                                                                        \
    struct TRpcKindArgument<ERpcParamKind::Kind>                                                                       \
    {                                                                                                                  \
        using Type_ = Type;                                                                                            \
    };
VOREL_RPC_KIND_ARGUMENT(Bool, bool)
VOREL_RPC_KIND_ARGUMENT(Byte, uint8_t)
VOREL_RPC_KIND_ARGUMENT(UInt32, uint32_t)
VOREL_RPC_KIND_ARGUMENT(Int32, int32_t)
VOREL_RPC_KIND_ARGUMENT(Guid, FGuid)
VOREL_RPC_KIND_ARGUMENT(Object, UObject*)
VOREL_RPC_KIND_ARGUMENT(ObjectOrPath, FRpcObjectOrPathRef)
VOREL_RPC_KIND_ARGUMENT(ObjectPath, std::string)
VOREL_RPC_KIND_ARGUMENT(AssetPath, std::string)
VOREL_RPC_KIND_ARGUMENT(Name, std::string)
VOREL_RPC_KIND_ARGUMENT(Float, float)
VOREL_RPC_KIND_ARGUMENT(Vector, FVector)
VOREL_RPC_KIND_ARGUMENT(VectorQuantize, FVector)
VOREL_RPC_KIND_ARGUMENT(LevelVisibility, FUpdateLevelVisibilityLevelInfo)
VOREL_RPC_KIND_ARGUMENT(LevelVisibilityArray, std::vector<FUpdateLevelVisibilityLevelInfo>)
VOREL_RPC_KIND_ARGUMENT(VectorQuantize10, FVector)
VOREL_RPC_KIND_ARGUMENT(VectorQuantize100, FVector)
VOREL_RPC_KIND_ARGUMENT(Rotator, FRotator)
VOREL_RPC_KIND_ARGUMENT(String, std::string)
VOREL_RPC_KIND_ARGUMENT(PredictionKey, FPredictionKey)
VOREL_RPC_KIND_ARGUMENT(TargetDataHandle, FGameplayAbilityTargetDataHandle)
VOREL_RPC_KIND_ARGUMENT(AbilityRpcBatch, FServerAbilityRPCBatch)
VOREL_RPC_KIND_ARGUMENT(CreateBuildingActorData, FCreateBuildingActorData)
VOREL_RPC_KIND_ARGUMENT(Enum, uint8_t)
VOREL_RPC_KIND_ARGUMENT(ClientMarkerRequest, FZorvClientMarkerRequest)
VOREL_RPC_KIND_ARGUMENT(MarkerId, FRpcMarkerId)
VOREL_RPC_KIND_ARGUMENT(ZiplinePawnState, FZiplinePawnStateParam)
VOREL_RPC_KIND_ARGUMENT(GameplayEventTag, std::string_view)
VOREL_RPC_KIND_ARGUMENT(GameplayEventData, FGameplayEventDataParam)
VOREL_RPC_KIND_ARGUMENT(CreativeItemEntry, FCreativeItemEntryParam)
VOREL_RPC_KIND_ARGUMENT(ObjectOrPathArray, std::vector<FRpcObjectOrPath>)
VOREL_RPC_KIND_ARGUMENT(Transform, FTransformParam)
VOREL_RPC_KIND_ARGUMENT(Quat, FRpcQuat)
VOREL_RPC_KIND_ARGUMENT(StringArray, std::vector<std::string>)
VOREL_RPC_KIND_ARGUMENT(TagContainerArray, std::vector<std::vector<FRpcTagName>>)
#undef VOREL_RPC_KIND_ARGUMENT

template <ERpcParamKind Kind>
using RpcKindArgument = typename TRpcKindArgument<Kind>::Type_;

namespace ServerRpcArguments
{

// How a handler parameter of type T is read from one argument: the value
// type it stands for, whether the handler may run without it, and the value.
template <typename T>
struct TArgument
{
    using FValue = T;
    static bool Present(const FRpcArg& Arg) { return std::holds_alternative<T>(Arg); }
    static const T& Get(const FRpcArg& Arg) { return *std::get_if<T>(&Arg); }
};
template <typename V>
struct TArgument<std::optional<V>>
{
    using FValue = V;
    static bool Present(const FRpcArg&) { return true; }
    static std::optional<V> Get(const FRpcArg& Arg)
    {
        const V* Value = std::get_if<V>(&Arg);
        return Value != nullptr ? std::optional<V>(*Value) : std::nullopt;
    }
};
template <typename V>
struct TArgument<const V*>
{
    using FValue = V;
    static bool Present(const FRpcArg&) { return true; }
    static const V* Get(const FRpcArg& Arg) { return std::get_if<V>(&Arg); }
};
template <>
struct TArgument<bool>
{
    using FValue = bool;
    static bool Present(const FRpcArg&) { return true; }
    static bool Get(const FRpcArg& Arg)
    {
        const bool* Value = std::get_if<bool>(&Arg);
        return Value != nullptr && *Value;
    }
};
template <>
struct TArgument<UObject*>
{
    using FValue = UObject*;
    static bool Present(const FRpcArg&) { return true; }
    static UObject* Get(const FRpcArg& Arg)
    {
        UObject* const* Value = std::get_if<UObject*>(&Arg);
        return Value != nullptr ? *Value : nullptr;
    }
};
template <>
struct TArgument<FRpcObjectOrPathRef>
{
    using FValue = FRpcObjectOrPathRef;
    static bool Present(const FRpcArg&) { return true; }
    static FRpcObjectOrPathRef Get(const FRpcArg& Arg)
    {
        if (UObject* const* Object = std::get_if<UObject*>(&Arg); Object != nullptr && *Object != nullptr)
            return {*Object, nullptr};
        return {nullptr, std::get_if<std::string>(&Arg)};
    }
};

template <typename TParam>
using TArgumentOf = TArgument<std::remove_cvref_t<TParam>>;

inline const FRpcArg& At(const FRpcArgs& Args, size_t Index)
{
    static const FRpcArg Absent;
    return Index < Args.size() ? Args[Index] : Absent;
}

// The receiver as the handler takes it (the header's rule), or null.
template <typename R>
R* DerivedReceiver(AActor& Actor, const FRpcTableDecl& Table)
{
    return &Table.Class() == &ServerClassOf<R>() ? dynamic_cast<R*>(&Actor) : ExactClass::AsExactly<R>(&Actor);
}
template <typename R>
inline R* Receiver(AActor& Actor, const FRpcTableDecl* Table)
{
    if constexpr (std::is_same_v<R, AActor>)
        return &Actor;
    else
    {
        if (Table != nullptr && Table->IsInstance != nullptr) return DerivedReceiver<R>(Actor, *Table);
        return ExactClass::AsExactly<R>(&Actor);
    }
}

template <auto Handler, typename = decltype(Handler)>
struct TThunk;

template <auto Handler, typename R, typename... TParams>
struct TThunk<Handler, void (*)(R&, TParams...)>
{
    using FReceiver = R;
    using FParams = std::tuple<TParams...>;

    static void Invoke(const FRpcDef& Def, AActor& Actor, const FRpcArgs& Args)
    {
        R* Target = Receiver<R>(Actor, Def.Table);
        if (Target == nullptr) return;
        Call(*Target, Args, std::index_sequence_for<TParams...>{});
    }

    template <size_t... I>
    static void Call(R& Target, const FRpcArgs& Args, std::index_sequence<I...>)
    {
        if (!(TArgumentOf<TParams>::Present(At(Args, I)) && ...)) return;
        Handler(Target, TArgumentOf<TParams>::Get(At(Args, I))...);
    }

    // Whether the handler's parameters fit the kinds of Params, one each.
    template <const auto& Params, size_t... I>
    static consteval bool Fits(std::index_sequence<I...>)
    {
        return (std::is_same_v<typename TArgumentOf<TParams>::FValue, RpcKindArgument<Params[I].Kind>> && ...);
    }
};

} // namespace ServerRpcArguments

// A row whose handler takes typed arguments; see the header's comment.
template <const auto& Params, auto Handler>
consteval FServerRpcRow ServerRpcRow(const FRpcTableDecl& Table, std::string_view Name, FServerRpcFlags Flags = {})
{
    using FThunk = ServerRpcArguments::TThunk<Handler>;
    static_assert(std::tuple_size_v<typename FThunk::FParams> == std::size(Params),
                  "a handler takes one argument per declared parameter");
    static_assert(FThunk::template Fits<Params>(std::make_index_sequence<std::size(Params)>{}),
                  "a handler's argument does not fit the kind of its parameter row");
    return {&Table, Name, Params, &FThunk::Invoke, nullptr, Flags.CheckConsumed, Flags.DumpPayload};
}

} // namespace vorel
