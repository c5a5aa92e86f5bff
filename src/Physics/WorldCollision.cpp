// stand-in: subsystem 8 (collision and terrain)

#include "Physics/WorldCollision.h"

#include <fmt/format.h>

namespace vorel
{

std::string FSweepHit::ToString() const
{
    return fmt::format("FSweepHit {{ bHit = {}, Location = {}, Normal = {} }}", bHit, Location.ToString(),
                       Normal.ToString());
}

bool WorldCollision::Loaded() { return false; }
int32_t WorldCollision::ShapeCount() { return 0; }
int32_t WorldCollision::InstanceCount() { return 0; }
FSweepHit WorldCollision::Sweep(const FVector&, const FVector&) { return {}; }

} // namespace vorel
