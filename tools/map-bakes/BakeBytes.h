#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::mapgen
{

// A bake's bytes as they go to the file: little-endian, no padding, every
// float32 by its exact bits.
class FBakeBytes
{
public:
    void Magic(std::string_view Four) { Bytes.insert(Bytes.end(), Four.begin(), Four.end()); }
    void Int32(int32_t Value) { Raw32(uint32_t(Value)); }
    void Int16(int16_t Value) { Raw16(uint16_t(Value)); }
    void Raw8(uint8_t Value) { Bytes.push_back(char(Value)); }
    void UInt16(uint16_t Value) { Raw16(Value); }
    void Float(double Value)
    {
        const float Narrow = float(Value);
        uint32_t Bits;
        std::memcpy(&Bits, &Narrow, sizeof(Bits));
        Raw32(Bits);
    }
    void Text(std::string_view Line)
    {
        Bytes.insert(Bytes.end(), Line.begin(), Line.end());
        Bytes.push_back('\n');
    }

    const std::vector<char>& Data() const { return Bytes; }

    // Writes the file whole: to a neighbour first, then renamed over the
    // path, so that no reader ever sees half a bake.
    void WriteTo(const std::string& Path) const;

private:
    void Raw16(uint16_t Value)
    {
        Bytes.push_back(char(Value & 0xFF));
        Bytes.push_back(char(Value >> 8));
    }
    void Raw32(uint32_t Value)
    {
        for (int Shift = 0; Shift < 32; Shift += 8) Bytes.push_back(char((Value >> Shift) & 0xFF));
    }

    std::vector<char> Bytes;
};

} // namespace vorel::mapgen
