#pragma once

#include <cstdint>
#include <string>

namespace vorel
{

// The family of a comparable value.
enum class ERepValueType : uint8_t
{
    // The property cannot be compared: it is never reported and never stored.
    Missing,
    // An absent string, net id, vector or rotator.
    None,
    // Bytes, enums, integers, object identities and names.
    Int,
    Float,
    // Vectors and rotators: three components in integer hundredths.
    Hundredths,
    // Everything longer (movement snapshots, texts, lists, struct arrays), in
    // an exact byte form: equal values give equal bytes and different ones
    // different bytes.
    Bytes,
};

// What a property's value is compared by (a connection's shadow keeps one
// per property). Values are written in place, so that a slot that is
// refilled every pass reuses its byte buffer and a comparison allocates
// nothing once the buffers have grown.
class FRepValue
{
public:
    // The fields are ordered so that the value packs into 64 bytes: every
    // shadow, frame and object state keeps one per property.
    int64_t A = 0;
    int64_t B = 0;
    int64_t C = 0;
    float F = 0.0f;
    ERepValueType Type = ERepValueType::Missing;
    std::string Bytes;

    bool IsMissing() const { return Type == ERepValueType::Missing; }

    void SetMissing() { Type = ERepValueType::Missing; }
    void SetNone() { Type = ERepValueType::None; }
    void SetInt(int64_t Value)
    {
        Type = ERepValueType::Int;
        A = Value;
    }
    void SetFloat(float Value)
    {
        Type = ERepValueType::Float;
        F = Value;
    }
    void SetHundredths(int64_t X, int64_t Y, int64_t Z)
    {
        Type = ERepValueType::Hundredths;
        A = X;
        B = Y;
        C = Z;
    }
    // Takes Other's value; the byte buffer is copied only when the value is
    // in the byte form (a stale buffer of another family is never read).
    void AssignFrom(const FRepValue& Other)
    {
        A = Other.A;
        B = Other.B;
        C = Other.C;
        F = Other.F;
        Type = Other.Type;
        if (Type == ERepValueType::Bytes) Bytes = Other.Bytes;
    }
    // Switches to the byte form and returns the emptied buffer to fill.
    std::string& ResetBytes()
    {
        Type = ERepValueType::Bytes;
        Bytes.clear();
        return Bytes;
    }

    // The float widened to double, times 100, rounded half away from zero;
    // saturating, NaN as the lowest value.
    static int64_t Hundredths(float Value);

    // Equal by value: floats when numerically equal or both NaN. Inline:
    // every comparison of a pass runs it once per property.
    bool operator==(const FRepValue& Other) const
    {
        if (Type != Other.Type) return false;
        switch (Type)
        {
        case ERepValueType::Missing:
        case ERepValueType::None: return true;
        case ERepValueType::Int: return A == Other.A;
        // A value unequal to itself is a NaN.
        case ERepValueType::Float: return F == Other.F || (F != F && Other.F != Other.F);
        case ERepValueType::Hundredths: return A == Other.A && B == Other.B && C == Other.C;
        case ERepValueType::Bytes: return Bytes == Other.Bytes;
        }
        return false;
    }

    std::string ToString() const;
};

} // namespace vorel
