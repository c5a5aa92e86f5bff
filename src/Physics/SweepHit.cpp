#include "Physics/SweepHit.h"

#include "Core/BoolText.h"

#include <fmt/format.h>

#include <atomic>
#include <ostream>

namespace vorel
{

FSweepHitName FSweepHitName::Owning(std::string Name)
{
    FSweepHitName Result;
    Result.Owned = std::make_shared<const std::string>(std::move(Name));
    Result.Text = *Result.Owned;
    return Result;
}

std::ostream& operator<<(std::ostream& Out, const FSweepHitName& Name) { return Out << Name.View(); }

namespace
{
std::atomic<FSweepHit::FActorNamer> GActorNamer{nullptr};
} // namespace

void FSweepHit::NameActorsWith(FActorNamer Namer) { GActorNamer.store(Namer, std::memory_order_release); }

std::string FSweepHit::ToString() const
{
    const FActorNamer Namer = GActorNamer.load(std::memory_order_acquire);
    const std::string ActorText =
        Actor == nullptr ? std::string("null") : (Namer != nullptr ? Namer(*Actor) : std::string("an actor"));
    return fmt::format("FSweepHit {{ Name = {}, Actor = {}, Time = {}, PenetrationDepth = {}, bStartPenetrating = {}, "
                       "Normal = {}, Location = {} }}",
                       Name.View(), ActorText, Time, PenetrationDepth,
                       BoolText(bStartPenetrating), Normal.ToString(), Location.ToString());
}

} // namespace vorel
