#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <limits>

namespace vorel
{

// How far a pawn's client may move it, judged against the server's clock: a
// credit of distance per axis (horizontal, up and down) that refills at the
// speed the pawn's movement state allows and is spent by every accepted move.
// A driven vehicle's reports from its driver are held to the same credit, at
// its class's speeds (Game/Vehicles/VehicleMoveBound.h).
// A credit holds at most CreditSeconds of travel, so a client that was quiet
// or whose moves came late and bunched together still moves as it did, while
// one that claims more than its state can cover over time is refused. The
// server's own launches and rides raise the speeds for as long as they last.
struct FPawnMoveBound
{
    static constexpr float NeverTime = -std::numeric_limits<float>::infinity();
    // The longest stretch of travel a credit keeps: a late burst of moves
    // after up to a second of silence (a stall on the client's side, a burst
    // of loss) still fits in it.
    static constexpr float CreditSeconds = 1.0f;
    // Added to every credit: a step up a stair, the quantisation of ClientLoc
    // and the capsule pushed out of a wall all move a pawn this much at once.
    static constexpr float StepMargin = 60.0f;
    // The fastest a pawn falls, whatever its state: gravity pulls every pawn.
    static constexpr float TerminalFallSpeed = 4000.0f;

    // Units per second on each axis.
    struct FSpeeds
    {
        float Horizontal = 0.0f;
        float Up = 0.0f;
        float Down = 0.0f;

        bool operator==(const FSpeeds&) const = default;
    };

    // The speeds of a movement mode as clients send it (a pawn in a vehicle
    // moves as fast as the vehicle instead).
    static FSpeeds SpeedsFor(uint8_t MovementMode, bool bInVehicle);

    // Whether a move from From to To at world time Now is within the credit;
    // an admitted move spends it. Speeds are the state's, before slack; a
    // raise still in force widens them. A point that is not finite is never
    // admitted.
    bool Admit(const FVector& From, const FVector& To, const FSpeeds& Speeds, float Slack, float Now);

    // The speeds a move may go at Now: the state's times slack, widened by a
    // raise still in force.
    FSpeeds AllowedAt(const FSpeeds& Speeds, float Slack, float Now) const;

    // A launch or ride the server applies: for Seconds from Now the pawn may
    // move as fast as Velocity (horizontally and up) besides its own speeds,
    // and the credits fill at once, since the launch starts at once.
    void Raise(const FVector& Velocity, float Seconds, float Now);

    // How long a launch at Velocity keeps the pawn in the air: up and down
    // again under gravity, and a second for what it flies into.
    static float LaunchSeconds(const FVector& Velocity);

    // Whether a raise is in force at Now.
    bool IsRaised(float Now) const { return Now < RaisedUntil; }

    float HorizontalCredit = 0.0f;
    float UpCredit = 0.0f;
    float DownCredit = 0.0f;
    // The world time the credits were last filled; NeverTime until the first
    // move, which finds them full.
    float CreditTime = NeverTime;
    FSpeeds Raised;
    float RaisedUntil = NeverTime;
    // The world time of the last correction a refused move asked for.
    float LastRefusalCorrection = NeverTime;
    // The movement mode of the last move admitted (0: none yet).
    uint8_t AcceptedMode = 0;
};

} // namespace vorel
