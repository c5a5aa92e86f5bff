#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <vector>

namespace vorel::mapgen
{

// The arithmetic of the generator, in double and with nothing but +, -, ×, /
// and the square root (all exactly rounded by IEEE 754), so that every
// machine computes the same map; the library's sine and cosine are not
// guaranteed to, so the generator has its own.
namespace MapMath
{
inline constexpr double Pi = 3.14159265358979323846;

double Sin(double Radians);
double Cos(double Radians);
inline double Clamp(double V, double Lo, double Hi) { return V < Lo ? Lo : (V > Hi ? Hi : V); }
// 0 below Edge0, 1 above Edge1, the cubic step between.
double SmoothStep(double Edge0, double Edge1, double V);
inline double Lerp(double A, double B, double T) { return A + (B - A) * T; }
} // namespace MapMath

struct FMapVec
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;

    FMapVec operator+(const FMapVec& O) const { return {X + O.X, Y + O.Y, Z + O.Z}; }
    FMapVec operator-(const FMapVec& O) const { return {X - O.X, Y - O.Y, Z - O.Z}; }
    FMapVec operator*(double S) const { return {X * S, Y * S, Z * S}; }
    double Dot(const FMapVec& O) const { return X * O.X + Y * O.Y + Z * O.Z; }
    FMapVec Cross(const FMapVec& O) const { return {Y * O.Z - Z * O.Y, Z * O.X - X * O.Z, X * O.Y - Y * O.X}; }
    double Length() const;
    FMapVec Normalized() const;
    FVector ToFloat() const { return FVector{float(X), float(Y), float(Z)}; }
};

// A rotation about Z by a yaw, as the quaternion (0, 0, sin(yaw/2), cos(yaw/2)).
struct FMapQuat
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    double W = 1.0;

    static FMapQuat Yaw(double Degrees);
    // Exact for the four quarter turns, which the building kit uses.
    static FMapQuat Quarter(int32_t Quarters);
    FMapVec Rotate(const FMapVec& V) const;
};

// One bounding plane, outward normal N and N·x = D on the plane.
struct FMapPlane
{
    FMapVec N;
    double D = 0.0;
};

// A convex hull as its planes, with the corners they make.
struct FMapHull
{
    std::vector<FMapPlane> Planes;

    static FMapHull Box(const FMapVec& Min, const FMapVec& Max);
    // The corners: every triple of planes meeting in a point inside all of them.
    std::vector<FMapVec> Corners() const;
};

} // namespace vorel::mapgen
