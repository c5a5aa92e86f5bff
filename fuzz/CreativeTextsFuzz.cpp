// Untrusted surface: the texts a client names its islands with, which the
// island list keeps and writes, and the file names made of ids; with them the
// readers of the island list and save files, which read back what those
// texts became.
//
// Input: one byte choosing the reader, then the text.

#include "Core/Log.h"
#include "Game/Creative/CreativeIslands.h"
#include "Game/Creative/CreativePrefabs.h"
#include "Game/Creative/CreativeSaves.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vorel::fuzz
{
namespace
{
volatile size_t GCreativeSink = 0;

// UTF-16 units of well-formed UTF-8, or none for text that is not.
std::optional<size_t> Utf16Units(std::string_view Text)
{
    size_t Units = 0;
    for (size_t At = 0; At < Text.size();)
    {
        const uint8_t Lead = uint8_t(Text[At]);
        const size_t Length = Lead < 0x80 ? 1 : (Lead >> 5) == 0x6 ? 2 : (Lead >> 4) == 0xE ? 3 : (Lead >> 3) == 0x1E ? 4 : 0;
        if (Length == 0 || At + Length > Text.size()) return std::nullopt;
        for (size_t I = 1; I < Length; ++I)
            if ((uint8_t(Text[At + I]) & 0xC0) != 0x80) return std::nullopt;
        Units += Length == 4 ? 2 : 1;
        At += Length;
    }
    return Units;
}
} // namespace
} // namespace vorel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorel::Log::SetSilenced(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace vorel;
    if (Size < 1) return 0;
    const std::string_view Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
    switch (Data[0] % 4)
    {
    case 0:
    {
        // A title the list keeps: well-formed, at most 64 units, no control
        // character, and read back from the list file as it was.
        const std::string Title = ZorvCreativeIslands::Clean(Text);
        const std::optional<size_t> Units = fuzz::Utf16Units(Title);
        if (!Units || *Units > ZorvCreativeIslands::MaxTitleUnits) std::abort();
        for (char C : Title)
            if (uint8_t(C) < 0x20 || C == 0x7F) std::abort();
        if (Title.empty()) return 0;
        ZorvCreativeIslands::FAccount Account{"QUAR:fuzz", {{"0123456789abcdef0123456789abcdef", "T", Title, 1, std::nullopt}}, "", false};
        const ZorvCreativeIslands::FListRead Read = ZorvCreativeIslands::ReadList(ZorvCreativeIslands::ListText(Account));
        if (Read.Error || Read.Islands.size() != 1 || Read.Islands[0].Title != Title) std::abort();
        fuzz::GCreativeSink = Read.Islands.size();
        break;
    }
    case 1:
    {
        // A file name part: letters, digits, '-' and '_' only, never a path.
        const std::string Safe = ZorvCreativeSaves::Safe(Text);
        if (Safe.find_first_of("/.\\:") != std::string::npos || Safe.find('\0') != std::string::npos) std::abort();
        if (!fuzz::Utf16Units(Safe)) std::abort();
        fuzz::GCreativeSink = Safe.size();
        break;
    }
    case 2: fuzz::GCreativeSink = ZorvCreativeIslands::ReadList(Text).Islands.size(); break;
    default:
    {
        const ZorvCreativeSaves::FSaveRead Read = ZorvCreativeSaves::Read(Text);
        fuzz::GCreativeSink = Read.Parts.size() + ZorvCreativePrefabs::ReadPartList(Text).Lists.size();
        break;
    }
    }
    return 0;
}
