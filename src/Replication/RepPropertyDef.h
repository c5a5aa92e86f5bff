#pragma once

#include "Core/Name.h"
#include "Core/Object.h"
#include "Core/RepMovement.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Physics/HitResult.h"
#include "Replication/RepPropertyKind.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorel
{

class FUniqueNetIdRepl;

// The object a getter reads: the replicated UObject (passed as a const
// UObject* converted to void) or, for the members of a struct array, one
// element record (passed as a pointer to the record type).
using FRepObject = const void*;

// The elements of a struct array as the getter finds them in its object:
// Num records of Stride bytes from Data. The view points into the object, so
// reading a struct array allocates nothing.
struct FRepStructArrayView
{
    const void* Data = nullptr;
    size_t Num = 0;
    size_t Stride = 0;

    FRepObject Element(size_t Index) const { return static_cast<const std::byte*>(Data) + Index * Stride; }

    template <typename T>
    static FRepStructArrayView Of(std::span<const T> Items)
    {
        return {Items.data(), Items.size(), sizeof(T)};
    }
};

// The object a getter was given, as the type its declaration reads.
template <typename T>
const T& RepObjectAs(FRepObject Object)
{
    if constexpr (std::is_base_of_v<UObjectBase, T>)
        return *static_cast<const T*>(static_cast<const UObject*>(Object));
    else
        return *static_cast<const T*>(Object);
}

// One replicated property of a class, in the client's handle order: its
// name, its wire kind and the getter that reads its current value. Getters
// are plain function pointers that take the object and the definition's
// GetterParam (for declarations that share one getter over several fields),
// so a comparison calls them without any dispatch beyond the pointer. A
// definition carries at most the getter of its kind's family; one without
// it is a placeholder that keeps its handle and is never compared or written.
class FRepPropertyDef
{
public:
    template <typename R>
    using TGetter = R (*)(FRepObject Object, int64_t Param);

    std::string Name;
    TGetter<uint8_t> GetByteValue = nullptr;
    TGetter<UObject*> GetObjectValue = nullptr;
    TGetter<std::span<UObject* const>> GetObjectArrayValue = nullptr;
    TGetter<FRepStructArrayView> GetStructArrayValue = nullptr;
    TGetter<FName> GetNameValue = nullptr;
    // None is nullopt; the text lives in the object.
    TGetter<std::optional<std::string_view>> GetStringValue = nullptr;
    TGetter<int64_t> GetLongValue = nullptr;
    TGetter<FRepMovement> GetRepMovementValue = nullptr;
    TGetter<FHitResult> GetHitResultValue = nullptr;
    // Null when the object has no id.
    TGetter<const FUniqueNetIdRepl*> GetNetIdValue = nullptr;
    TGetter<int32_t> GetIntValue = nullptr;
    TGetter<float> GetFloatValue = nullptr;
    TGetter<std::optional<FVector>> GetVectorValue = nullptr;
    TGetter<std::optional<FRotator>> GetRotatorValue = nullptr;
    TGetter<std::span<const std::string>> GetTagListValue = nullptr;
    TGetter<std::optional<std::string_view>> GetTagValue = nullptr;
    // The members of a StructRecurse or StructArray property, in the client's
    // member order. A struct array without members counts as having none.
    std::vector<FRepPropertyDef> Children;
    ERepPropertyKind Kind = ERepPropertyKind::Bool;
    // ByteEnum: the number of values the client knows.
    int32_t EnumMaxValue = 0;
    // Passed to every getter call; 0 unless a declaration shares a getter.
    int64_t GetterParam = 0;

    FRepPropertyDef() = default;
    FRepPropertyDef(std::string InName, ERepPropertyKind InKind) : Name(std::move(InName)), Kind(InKind) {}

    // "Role", "RemoteRole" and "ToSpawnList" (exactly): values seen
    // differently by each connection, never shared between connections (an
    // item spawner shows each client its list one entry at a time).
    bool PerConnection() const { return Name == "Role" || Name == "RemoteRole" || Name == "ToSpawnList"; }
    // Whether a struct-array member of this definition takes part in
    // comparison and writing.
    bool IsModelled() const;
    // Whether the getter of the kind's family is present (false for the
    // kinds that have no getter).
    bool HasGetter() const;
    // ByteEnum: ceil(log2(EnumMaxValue)), 0 below 2.
    int32_t EnumBits() const;
};

// A getter from a captureless lambda over the declaration's object type:
//     Def.GetFloatValue = RepGetter<APawn, [](const APawn& Pawn) { return Pawn.Health; }>();
template <typename TObject, auto Read>
constexpr auto RepGetter()
{
    return +[](FRepObject Object, int64_t) { return Read(RepObjectAs<TObject>(Object)); };
}

} // namespace vorel
