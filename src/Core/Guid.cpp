#include "Core/Guid.h"

#include <fmt/format.h>

#include <random>

namespace vorel
{

FGuid FGuid::NewGuid()
{
    thread_local std::mt19937_64 Generator{std::random_device{}()};
    FGuid Guid;
    do
    {
        const uint64_t High = Generator();
        const uint64_t Low = Generator();
        Guid = FGuid{static_cast<uint32_t>(High >> 32), static_cast<uint32_t>(High), static_cast<uint32_t>(Low >> 32),
                     static_cast<uint32_t>(Low)};
    } while (!Guid.IsValid());
    return Guid;
}

std::string FGuid::ToString() const { return fmt::format("{:08X}{:08X}{:08X}{:08X}", A, B, C, D); }

} // namespace vorel
