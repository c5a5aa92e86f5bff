#include "Core/Text.h"

#include "Core/BitWriter.h"
#include "Core/LittleEndian.h"
#include "Core/String.h"
#include "Core/Utf16.h"

#include <fmt/format.h>

namespace vorel
{

void FText::Serialize(FBitWriter& Writer, std::string_view Text)
{
    WriteLittleEndian<int32_t>(Writer, 0); // flags
    WriteLittleEndian<uint8_t>(Writer, 0); // history kind: base text
    FString::Serialize(Writer, {});         // namespace
    FString::Serialize(Writer, KeyFor(Text));
    FString::Serialize(Writer, Text);
}

std::string FText::KeyFor(std::string_view Text)
{
    uint32_t Hash = 2166136261u;
    FUtf16::ForEachUnit(Text, [&](char16_t Unit) {
        Hash ^= Unit;
        Hash *= 16777619u;
    });
    return fmt::format("AZorvOnlineBeacon_{:08X}", Hash);
}

} // namespace vorel
