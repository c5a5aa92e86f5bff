#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
//
// In the byte form A holds the fingerprint of the bytes (FingerprintOf,
// never 0) once the evaluation that filled them sealed them, and 0 while it
// is not known (a buffer filled by hand after ResetBytes). Two values whose
// fingerprints are both known and differ have different bytes, so a
// comparison tells them apart without reading either buffer: a shadow's
// buffer is a heap block no other channel touches, cold by the time its
// channel is due again. Equal or unknown fingerprints compare the bytes.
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

    // The bytes of a value in the byte form (stale in another form).
    const std::string& GetBytes() const { return Bytes; }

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
    // Takes Other's value, handing a byte buffer over instead of copying it.
    // Other is left missing and keeps this value's old buffer, so that a
    // value refilled in place still finds room for its bytes.
    void TakeFrom(FRepValue& Other)
    {
        if (&Other == this) return;
        A = Other.A;
        B = Other.B;
        C = Other.C;
        F = Other.F;
        Type = Other.Type;
        if (Type == ERepValueType::Bytes) Bytes.swap(Other.Bytes);
        Other.SetMissing();
    }
    // Switches to the byte form and returns the emptied buffer to fill; the
    // fingerprint is unknown until SealBytes.
    std::string& ResetBytes()
    {
        Type = ERepValueType::Bytes;
        A = 0;
        Bytes.clear();
        return Bytes;
    }
    // Records the fingerprint of the bytes the buffer holds now (byte form
    // only); the buffer must not change after this but through ResetBytes.
    void SealBytes() { A = int64_t(FingerprintOf(Bytes)); }
    // The known fingerprint of a byte value, or 0.
    uint64_t BytesFingerprint() const { return Type == ERepValueType::Bytes ? uint64_t(A) : 0; }

    // A 64-bit hash of the bytes, never 0. Equal hashes of different bytes
    // are possible (the comparison then reads the bytes), but not for inputs
    // of one length that differ in one aligned 8-byte word only, short of the
    // single hash that is moved off 0.
    static uint64_t FingerprintOf(std::string_view Bytes);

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
        case ERepValueType::Bytes:
            // Known fingerprints that differ settle it without the buffers.
            if (A != Other.A && A != 0 && Other.A != 0) return false;
            return Bytes == Other.Bytes;
        }
        return false;
    }

    std::string ToString() const;

private:
    // Written only through ResetBytes, AssignFrom and TakeFrom, so that the
    // fingerprint in A never outlives the bytes it was taken of.
    std::string Bytes;
};

} // namespace vorel
