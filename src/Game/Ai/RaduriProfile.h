#pragma once

// stand-in: subsystem 18 (AI enemies and world zones)

#include <string>

namespace vorel
{

// The record of one fiend kind. Until the fiend kinds are part of the server,
// it carries only the body the collision queries see, the basic fiend's.
struct FRaduriProfile
{
    // The body's radius and half height (the pawn's location is its floor
    // height plus this).
    float Radius = 34.0f;
    float HalfHeight = 100.0f;

    bool operator==(const FRaduriProfile&) const = default;
    std::string ToString() const;
};

} // namespace vorel
