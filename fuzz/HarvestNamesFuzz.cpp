// Untrusted surface: the names of struck map actors that clients send with
// their hits - the stem, the harvest lookups, the max health and the
// damage share, with the record of missing stems that those names feed.
//
// Input: four bytes of damage (little-endian int32), then the name as sent.

#include "Core/Log.h"
#include "Game/Harvesting/HarvestResources.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace vorel::fuzz
{
namespace
{
volatile int64_t GHarvestSink = 0;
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
    using H = ZorvHarvestResources;
    if (Size < 4) return 0;
    int32_t Damage = 0;
    std::memcpy(&Damage, Data, sizeof(Damage));
    const std::string_view Name(reinterpret_cast<const char*>(Data + 4), Size - 4);

    const std::string_view Stem = H::Stem(Name);
    // The stem is a prefix of the text that never ends in '_'.
    if (Name.substr(0, Stem.size()) != Stem || (!Stem.empty() && Stem.back() == '_')) std::abort();
    int64_t Sum = int64_t(Stem.size());
    if (const std::optional<H::FResolvedHit> Hit = H::ResolveHit(Name))
    {
        if (Hit->AmountPerHit < 1) std::abort();
        Sum += Hit->AmountPerHit;
    }
    if (const std::optional<int32_t> MaxHealth = H::MaxHealthFor(Name)) Sum += *MaxHealth;
    if (const std::optional<int32_t> Amount = H::AmountForHit(Name, Damage))
    {
        if (*Amount < 1 || Damage <= 0) std::abort();
        Sum += *Amount;
    }
    // However many names clients invent, the record stays at its bound.
    if (H::WarnedStemCount() > H::MissingStemsReported) std::abort();
    fuzz::GHarvestSink = Sum;
    return 0;
}
