#pragma once

#include "Core/Class.h"
#include "Core/Object.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

// The hash of a value record: its fields' hashes folded in declaration order,
// so that records equal field by field hash alike. Floats hash as they
// compare in records (NaN equal to NaN, 0 equal to -0), texts by their
// characters with an absent text apart from an empty one, objects by
// identity.
class FRecordHash
{
public:
    FRecordHash() = default;
    // A record held by reference starts from a hash of its type.
    explicit FRecordHash(std::string_view TypeName) { Value(std::hash<std::string_view>{}(TypeName)); }

    FRecordHash& Value(size_t Hash)
    {
        State ^= Hash + 0x9E3779B97F4A7C15ull + (State << 6) + (State >> 2);
        return *this;
    }
    FRecordHash& Int(int64_t Number) { return Value(std::hash<int64_t>{}(Number)); }
    FRecordHash& Float(float Number)
    {
        if (std::isnan(Number)) return Value(0x7FC00000u);
        return Value(Number == 0.0f ? 0u : std::bit_cast<uint32_t>(Number));
    }
    FRecordHash& Text(std::string_view Characters) { return Value(std::hash<std::string_view>{}(Characters)); }
    FRecordHash& Text(const std::optional<std::string>& Characters)
    {
        return Characters ? Value(1).Text(std::string_view(*Characters)) : Value(0);
    }
    FRecordHash& Object(const void* Identity) { return Value(std::hash<const void*>{}(Identity)); }

    size_t Get() const { return State; }

private:
    size_t State = 0;
};

// An object field in a record's text form: the object defines no text of its
// own, so its class's name stands for it ("UObject" for a plain asset
// object); an absent object writes nothing.
inline std::string RecordObjectText(const UObject* Object)
{
    if (Object == nullptr) return {};
    if (Object->Class != nullptr && Object->Class->ServerClass != nullptr)
        return std::string(Object->Class->ServerClass->Name);
    return "UObject";
}

} // namespace vorel
