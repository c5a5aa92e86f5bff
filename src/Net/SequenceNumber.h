#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vorel
{

// A 14-bit wrapping packet sequence number. All arithmetic is modulo 16384,
// and a number counts as newer than the 8191 numbers before it and older
// than the 8192 after it, so ordering survives the wrap as long as fewer than
// half the sequence space is in flight.
class SequenceNumber
{
public:
    static constexpr int32_t SeqNumberBits = 14;
    static constexpr uint16_t SeqNumberCount = 1u << SeqNumberBits; // 16384
    static constexpr uint16_t SeqNumberHalf = SeqNumberCount / 2;   // 8192
    static constexpr uint16_t SeqNumberMask = SeqNumberCount - 1;   // 0x3FFF

    constexpr SequenceNumber() = default;
    constexpr explicit SequenceNumber(uint32_t InValue) : Value(static_cast<uint16_t>(InValue & SeqNumberMask)) {}

    constexpr uint16_t Get() const { return Value; }

    // (A - B) mod 16384 read as a signed 14-bit number: -8192..8191.
    static constexpr int32_t Diff(SequenceNumber A, SequenceNumber B)
    {
        const int32_t Raw = static_cast<int32_t>((A.Value - B.Value) & SeqNumberMask);
        return Raw >= SeqNumberHalf ? Raw - SeqNumberCount : Raw;
    }

    constexpr bool operator==(const SequenceNumber& Other) const = default;

    // Greater-or-equal: (A - B) mod 16384 below the half range.
    constexpr bool GreaterEq(SequenceNumber Other) const
    {
        return static_cast<uint16_t>((Value - Other.Value) & SeqNumberMask) < SeqNumberHalf;
    }
    constexpr bool Greater(SequenceNumber Other) const { return Value != Other.Value && GreaterEq(Other); }

    constexpr bool operator>(SequenceNumber Other) const { return Greater(Other); }
    constexpr bool operator>=(SequenceNumber Other) const { return GreaterEq(Other); }
    constexpr bool operator<(SequenceNumber Other) const { return Other.Greater(*this); }
    constexpr bool operator<=(SequenceNumber Other) const { return Other.GreaterEq(*this); }

    constexpr SequenceNumber operator+(int32_t Delta) const
    {
        return SequenceNumber(static_cast<uint32_t>(Value + Delta));
    }
    constexpr SequenceNumber operator-(int32_t Delta) const
    {
        return SequenceNumber(static_cast<uint32_t>(Value - Delta));
    }
    constexpr SequenceNumber& operator++()
    {
        Value = static_cast<uint16_t>((Value + 1) & SeqNumberMask);
        return *this;
    }

    std::string ToString() const { return std::to_string(Value); }

private:
    uint16_t Value = 0;
};

} // namespace vorel

template <>
struct std::hash<vorel::SequenceNumber>
{
    size_t operator()(const vorel::SequenceNumber& Seq) const noexcept { return Seq.Get(); }
};
