#pragma once

// Writes an RPC's parameters from its row of parameter definitions: each
// value goes out in its kind's form (RpcParamForms.h) behind a presence bit.

#include "Core/Name.h"
#include "Replication/RepWriter.h"
#include "Replication/RpcParamForms.h"
#include "Replication/RpcParams.h"

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vorel
{

// The stream the forms write through: the payload's bits and its package map.
class FRpcParamWriteStream
{
public:
    static constexpr bool bLoading = false;

    explicit FRpcParamWriteStream(FRepWriter& InWriter) : Writer(InWriter) {}

    FBitWriter& Bits() { return Writer.Bits; }
    FRepWriter& Rep() { return Writer; }
    void Object(UObject* Value) { Writer.WriteObject(Value); }
    void Name(const FName& Value) { Writer.WriteName(Value); }

private:
    FRepWriter& Writer;
};

// A parameter left at its default: its presence bit 0 and nothing else.
struct FRpcAbsent
{
};
inline constexpr FRpcAbsent RpcAbsent{};

// The object, or absent when there is none.
inline std::optional<UObject*> RpcUnlessNull(UObject* Object)
{
    return Object != nullptr ? std::optional<UObject*>(Object) : std::nullopt;
}

namespace RpcParamWriting
{
// What a caller's value is as a form's written value: references of any
// class are objects, hard-coded names are names, strings are views.
template <typename T>
auto Canonical(const T& Value)
{
    if constexpr (std::is_same_v<T, std::nullptr_t>)
        return static_cast<UObject*>(nullptr);
    else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<UObject, std::remove_cv_t<std::remove_pointer_t<T>>>)
        return static_cast<UObject*>(const_cast<std::remove_cv_t<std::remove_pointer_t<T>>*>(Value));
    else if constexpr (std::is_same_v<T, EName>)
        return FName(Value);
    else if constexpr (std::is_convertible_v<const T&, std::string_view>)
        return std::string_view(Value);
    else
        return Value;
}

template <typename T>
inline constexpr bool bIsOptional = false;
template <typename T>
inline constexpr bool bIsOptional<std::optional<T>> = true;

[[noreturn]] void ThrowMismatch(const FRpcParamDef& Def, std::string_view Problem);

// Writes one present value of the definition's kind.
template <typename T>
void WritePresent(FRpcParamWriteStream& Stream, const FRpcParamDef& Def, const T& Value)
{
    auto Written = Canonical(Value);
    using FGiven = decltype(Written);
    bool bFitted = false;
    const bool bKnown = VisitRpcParamKind(Def.Kind, [&](auto Kind) {
        using FForm = TRpcParamForm<decltype(Kind)::value>;
        if constexpr (std::is_same_v<FGiven, typename FForm::FWritten>)
        {
            bFitted = true;
            if (Def.Kind != ERpcParamKind::Bool && !Def.bBare) Stream.Bits().WriteBit(true);
            FForm::Serialize(Stream, Written, Def);
        }
    });
    if (!bKnown) ThrowMismatch(Def, "has no written form");
    if (!bFitted) ThrowMismatch(Def, "was given a value of another type");
}

inline void WriteAbsent(FRpcParamWriteStream& Stream, const FRpcParamDef& Def)
{
    if (Def.Kind == ERpcParamKind::Bool || Def.bBare) ThrowMismatch(Def, "cannot be absent");
    Stream.Bits().WriteBit(false);
}

template <typename T>
void WriteOne(FRpcParamWriteStream& Stream, const FRpcParamDef& Def, const T& Value)
{
    if constexpr (std::is_same_v<T, FRpcAbsent>)
        WriteAbsent(Stream, Def);
    else if constexpr (bIsOptional<T>)
    {
        if (Value.has_value())
            WritePresent(Stream, Def, *Value);
        else
            WriteAbsent(Stream, Def);
    }
    else
        WritePresent(Stream, Def, Value);
}
} // namespace RpcParamWriting

// Writes Args against Params in order; the parameters after the last given
// value are absent. A value that does not fit its parameter's kind, a Bool
// or bare parameter left absent, or more values than parameters is a fault
// of the sender's row and throws std::logic_error before the RPC is sent.
template <typename... TArgs>
void WriteRpcParams(FRepWriter& Writer, std::span<const FRpcParamDef> Params, const TArgs&... Args)
{
    if (sizeof...(TArgs) > Params.size())
        throw std::logic_error("WriteRpcParams: " + std::to_string(sizeof...(TArgs)) + " values for " +
                               std::to_string(Params.size()) + " parameters");
    FRpcParamWriteStream Stream(Writer);
    size_t Index = 0;
    (RpcParamWriting::WriteOne(Stream, Params[Index++], Args), ...);
    for (; Index < Params.size(); ++Index) RpcParamWriting::WriteAbsent(Stream, Params[Index]);
}

} // namespace vorel
