#include "World/PawnMoveBound.h"

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{

// Movement modes as clients send them (APawn's constants).
constexpr uint8_t Walking = 1;
constexpr uint8_t NavWalking = 2;
constexpr uint8_t Falling = 3;
constexpr uint8_t Swimming = 4;
constexpr uint8_t Flying = 5;
constexpr uint8_t Parachuting = 19;
constexpr uint8_t Skydiving = 20;

// A sprint outruns the run speed of 410 by about half; a jump rises at about
// the same speed; walking up a slope or stairs climbs no faster than it runs.
constexpr FPawnMoveBound::FSpeeds OnFoot{650.0f, 650.0f, FPawnMoveBound::TerminalFallSpeed};
// A glider carries a pawn forward at about twice a sprint and lifts it little.
constexpr FPawnMoveBound::FSpeeds Gliding{1400.0f, 400.0f, FPawnMoveBound::TerminalFallSpeed};
// A dive from the bus covers ground faster still.
constexpr FPawnMoveBound::FSpeeds Diving{2200.0f, 400.0f, FPawnMoveBound::TerminalFallSpeed};
// The creative islands' flight, at its fastest speed setting.
constexpr FPawnMoveBound::FSpeeds Flight{2500.0f, 2500.0f, FPawnMoveBound::TerminalFallSpeed};
// The fastest vehicle, on a slope down.
constexpr FPawnMoveBound::FSpeeds Riding{3500.0f, 2000.0f, FPawnMoveBound::TerminalFallSpeed};

constexpr float Gravity = 980.0f;

float Refill(float Credit, float Speed, float Elapsed, float Cap) { return std::min(Cap, Credit + Speed * Elapsed); }

} // namespace

FPawnMoveBound::FSpeeds FPawnMoveBound::SpeedsFor(uint8_t MovementMode, bool bInVehicle)
{
    if (bInVehicle) return Riding;
    switch (MovementMode)
    {
    case Walking:
    case NavWalking:
    case Falling:
    case Swimming: return OnFoot;
    case Flying: return Flight;
    case Parachuting: return Gliding;
    case Skydiving: return Diving;
    default: return OnFoot;
    }
}

bool FPawnMoveBound::Admit(const FVector& From, const FVector& To, const FSpeeds& Speeds, float Slack, float Now)
{
    if (!std::isfinite(To.X) || !std::isfinite(To.Y) || !std::isfinite(To.Z)) return false;
    const FSpeeds Allowed = AllowedAt(Speeds, Slack, Now);
    const float HorizontalCap = Allowed.Horizontal * CreditSeconds + StepMargin;
    const float UpCap = Allowed.Up * CreditSeconds + StepMargin;
    const float DownCap = Allowed.Down * CreditSeconds + StepMargin;
    if (CreditTime == NeverTime)
    {
        HorizontalCredit = HorizontalCap;
        UpCredit = UpCap;
        DownCredit = DownCap;
    }
    else
    {
        // A clock that went back (a new world time base) refills nothing.
        const float Elapsed = std::clamp(Now - CreditTime, 0.0f, CreditSeconds);
        HorizontalCredit = Refill(HorizontalCredit, Allowed.Horizontal, Elapsed, HorizontalCap);
        UpCredit = Refill(UpCredit, Allowed.Up, Elapsed, UpCap);
        DownCredit = Refill(DownCredit, Allowed.Down, Elapsed, DownCap);
    }
    CreditTime = Now;

    const float DX = To.X - From.X;
    const float DY = To.Y - From.Y;
    const float DZ = To.Z - From.Z;
    const float Across = std::sqrt(DX * DX + DY * DY);
    const float Rise = std::max(DZ, 0.0f);
    const float Drop = std::max(-DZ, 0.0f);
    if (!(Across <= HorizontalCredit && Rise <= UpCredit && Drop <= DownCredit)) return false;
    HorizontalCredit -= Across;
    UpCredit -= Rise;
    DownCredit -= Drop;
    return true;
}

FPawnMoveBound::FSpeeds FPawnMoveBound::AllowedAt(const FSpeeds& Speeds, float Slack, float Now) const
{
    FSpeeds Allowed{Speeds.Horizontal * Slack, Speeds.Up * Slack, Speeds.Down * Slack};
    if (IsRaised(Now))
    {
        Allowed.Horizontal = std::max(Allowed.Horizontal, Raised.Horizontal * Slack);
        Allowed.Up = std::max(Allowed.Up, Raised.Up * Slack);
    }
    return Allowed;
}

void FPawnMoveBound::Raise(const FVector& Velocity, float Seconds, float Now)
{
    const float Across = std::sqrt(Velocity.X * Velocity.X + Velocity.Y * Velocity.Y);
    const float Rise = std::max(Velocity.Z, 0.0f);
    if (!std::isfinite(Across) || !std::isfinite(Rise) || !std::isfinite(Seconds) || Seconds <= 0.0f) return;
    if (IsRaised(Now))
    {
        Raised.Horizontal = std::max(Raised.Horizontal, Across);
        Raised.Up = std::max(Raised.Up, Rise);
    }
    else
        Raised = FSpeeds{Across, Rise, 0.0f};
    RaisedUntil = std::max(RaisedUntil, Now + Seconds);
    // The next move finds the credits full at the raised speeds.
    CreditTime = NeverTime;
}

float FPawnMoveBound::LaunchSeconds(const FVector& Velocity)
{
    const float Rise = std::isfinite(Velocity.Z) ? std::max(Velocity.Z, 0.0f) : 0.0f;
    return std::min(2.0f * Rise / Gravity + 1.0f, 15.0f);
}

} // namespace vorel
