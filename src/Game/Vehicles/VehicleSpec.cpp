#include "Game/Vehicles/VehicleSpec.h"

#include <fmt/format.h>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace vorel
{

// ---- Quaternions and matrices ----------------------------------------------------------

FVehicleQuat VehicleQuat::Normalize(const FVehicleQuat& Q)
{
    const float Length = std::sqrt(Q[0] * Q[0] + Q[1] * Q[1] + Q[2] * Q[2] + Q[3] * Q[3]);
    if (!(Length > 0.0f)) return Identity;
    return {Q[0] / Length, Q[1] / Length, Q[2] / Length, Q[3] / Length};
}

FVehicleQuat VehicleQuat::Conjugate(const FVehicleQuat& Q) { return {-Q[0], -Q[1], -Q[2], Q[3]}; }

FVector VehicleQuat::Rotate(const FVehicleQuat& Q, const FVector& V)
{
    // q·(v, 0) first, then times conjugate(q); the W of the result is zero.
    const auto [X, Y, Z, W] = Q;
    const float AX = W * V.X + (Y * V.Z - Z * V.Y);
    const float AY = W * V.Y + (Z * V.X - X * V.Z);
    const float AZ = W * V.Z + (X * V.Y - Y * V.X);
    const float AW = -(X * V.X + Y * V.Y + Z * V.Z);
    // (A)·(-X, -Y, -Z, W)
    return {AW * -X + W * AX + (AY * -Z - AZ * -Y), AW * -Y + W * AY + (AZ * -X - AX * -Z),
            AW * -Z + W * AZ + (AX * -Y - AY * -X)};
}

FVehicleMatrix FVehicleMatrix::Inertia(float XX, float XY, float XZ, float YY, float YZ, float ZZ)
{
    FVehicleMatrix Result;
    Result.M = {{{XX, XY, XZ, 0.0f}, {XY, YY, YZ, 0.0f}, {XZ, YZ, ZZ, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
    return Result;
}

FVehicleMatrix FVehicleMatrix::Inverse() const
{
    // Cofactors of the 2x2 minors of the two upper and the two lower rows.
    const auto& m = M;
    const float S0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    const float S1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    const float S2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    const float S3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    const float S4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    const float S5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    const float C5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    const float C4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    const float C3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    const float C2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    const float C1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    const float C0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    const float Det = S0 * C5 - S1 * C4 + S2 * C3 + S3 * C2 - S4 * C1 + S5 * C0;
    FVehicleMatrix Result;
    if (Det == 0.0f || !std::isfinite(Det)) return Result;
    const float I = 1.0f / Det;
    auto& r = Result.M;
    r[0][0] = (m[1][1] * C5 - m[1][2] * C4 + m[1][3] * C3) * I;
    r[0][1] = (-m[0][1] * C5 + m[0][2] * C4 - m[0][3] * C3) * I;
    r[0][2] = (m[3][1] * S5 - m[3][2] * S4 + m[3][3] * S3) * I;
    r[0][3] = (-m[2][1] * S5 + m[2][2] * S4 - m[2][3] * S3) * I;
    r[1][0] = (-m[1][0] * C5 + m[1][2] * C2 - m[1][3] * C1) * I;
    r[1][1] = (m[0][0] * C5 - m[0][2] * C2 + m[0][3] * C1) * I;
    r[1][2] = (-m[3][0] * S5 + m[3][2] * S2 - m[3][3] * S1) * I;
    r[1][3] = (m[2][0] * S5 - m[2][2] * S2 + m[2][3] * S1) * I;
    r[2][0] = (m[1][0] * C4 - m[1][1] * C2 + m[1][3] * C0) * I;
    r[2][1] = (-m[0][0] * C4 + m[0][1] * C2 - m[0][3] * C0) * I;
    r[2][2] = (m[3][0] * S4 - m[3][1] * S2 + m[3][3] * S0) * I;
    r[2][3] = (-m[2][0] * S4 + m[2][1] * S2 - m[2][3] * S0) * I;
    r[3][0] = (-m[1][0] * C3 + m[1][1] * C1 - m[1][2] * C0) * I;
    r[3][1] = (m[0][0] * C3 - m[0][1] * C1 + m[0][2] * C0) * I;
    r[3][2] = (-m[3][0] * S3 + m[3][1] * S1 - m[3][2] * S0) * I;
    r[3][3] = (m[2][0] * S3 - m[2][1] * S1 + m[2][2] * S0) * I;
    return Result;
}

FVehicleMatrix FVehicleMatrix::operator*(const FVehicleMatrix& Other) const
{
    FVehicleMatrix Result;
    for (size_t Row = 0; Row < 4; ++Row)
        for (size_t Column = 0; Column < 4; ++Column)
        {
            float Sum = 0.0f;
            for (size_t K = 0; K < 4; ++K) Sum += M[Row][K] * Other.M[K][Column];
            Result.M[Row][Column] = Sum;
        }
    return Result;
}

FVector FVehicleMatrix::TransformRow(const FVector& V) const
{
    return {V.X * M[0][0] + V.Y * M[1][0] + V.Z * M[2][0] + M[3][0],
            V.X * M[0][1] + V.Y * M[1][1] + V.Z * M[2][1] + M[3][1],
            V.X * M[0][2] + V.Y * M[1][2] + V.Z * M[2][2] + M[3][2]};
}

std::string FVehicleMatrix::ToString() const
{
    std::string Text = "FVehicleMatrix {";
    for (size_t Row = 0; Row < 4; ++Row)
        Text += fmt::format(" [{}, {}, {}, {}]", M[Row][0], M[Row][1], M[Row][2], M[Row][3]);
    return Text + " }";
}

std::string FHullSphere::ToString() const
{
    return fmt::format("FHullSphere {{ Radius = {}, Point = {} }}", Radius, Point.ToString());
}

std::string FVehicleSpec::FSpring::ToString() const
{
    return fmt::format("FSpring {{ Offset = {}, Length = {}, Stiff = {}, Damp = {}, MaxAccel = {}, "
                       "AlongSpringNormal = {} }}",
                       Offset.ToString(), Length, Stiff, Damp, MaxAccel, AlongSpringNormal);
}

std::string FVehicleSpec::FGear::ToString() const
{
    return fmt::format("FGear {{ TopSpeed = {}, AutoBrake = {}, IgnoreGravity = {} }}", TopSpeed, AutoBrake,
                       IgnoreGravity);
}

std::string FVehicleSpec::FSphericalDrive::ToString() const
{
    return fmt::format("FSphericalDrive {{ Radius = {}, ContactThreshold = {}, DragCoefficient = {}, "
                       "DragCoefficientAutoBrake = {}, MaxAutoBrakeSpeedKmh = {} }}",
                       Radius, ContactThreshold, DragCoefficient, DragCoefficientAutoBrake, MaxAutoBrakeSpeedKmh);
}

std::string FVehicleSpec::FFlight::ToString() const
{
    return fmt::format(
        "FFlight {{ TopSpeedKmh = {}, LiftoffSpeedKmh = {}, ControlSpeedKmh = {}, VerticalStabilizationDrag = {}, "
        "HorizontalStabilizationDrag = {}, VerticalStabilizationTorque = {}, RotationalDampingCoefficient = {}, "
        "MaxRotationalDampingTorque = {}, TailLength = {}, LowSpeedThrust = {}, HighSpeedThrust = {}, "
        "AntigravityHorizontal = {}, AntigravityUp = {}, AntigravityDown = {}, SteerMaxHeadingDiffDegrees = {}, "
        "HeadingMatchRate = {}, RollMatchRate = {}, MatchingTorqueCap = {}, AirbrakeDragCoefficient = {}, "
        "TimeBeforeStallInAir = {}, TimeBeforeStallOnGround = {} }}",
        TopSpeedKmh, LiftoffSpeedKmh, ControlSpeedKmh, VerticalStabilizationDrag, HorizontalStabilizationDrag,
        VerticalStabilizationTorque, RotationalDampingCoefficient, MaxRotationalDampingTorque, TailLength,
        LowSpeedThrust, HighSpeedThrust, AntigravityHorizontal, AntigravityUp, AntigravityDown,
        SteerMaxHeadingDiffDegrees, HeadingMatchRate, RollMatchRate, MatchingTorqueCap, AirbrakeDragCoefficient,
        TimeBeforeStallInAir, TimeBeforeStallOnGround);
}

// ---- Finishing a row -------------------------------------------------------------------

std::vector<float> FVehicleSpec::SprungMassFractionsOf(std::span<const FVector> Points)
{
    const size_t N = Points.size();
    if (N == 0) return {};
    if (N == 1) return {1.0f};
    if (N == 2)
    {
        const float DX = Points[1].X - Points[0].X;
        const float DY = Points[1].Y - Points[0].Y;
        const float D = std::sqrt(DX * DX + DY * DY);
        if (D <= 1e-8f) return {0.5f, 0.5f};
        const float T = -((DX / D) * Points[0].X + (DY / D) * Points[0].Y) / D;
        return {1.0f - T, T};
    }
    // A least-norm correction (a·x + b·y + c) of the even shares that moves
    // their weighted centre onto the origin and keeps their sum at 1.
    double Sx = 0, Sy = 0, Sxx = 0, Syy = 0, Sxy = 0;
    for (const FVector& P : Points)
    {
        const double X = P.X, Y = P.Y;
        Sx += X;
        Sy += Y;
        Sxx += X * X;
        Syy += Y * Y;
        Sxy += X * Y;
    }
    const double Count = double(N);
    double A[3][4] = {{Sxx, Sxy, Sx, -Sx / Count}, {Sxy, Syy, Sy, -Sy / Count}, {Sx, Sy, Count, 0.0}};
    const std::vector<float> Even(N, float(1.0 / Count));
    for (int Column = 0; Column < 3; ++Column)
    {
        int Pivot = Column;
        for (int Row = Column + 1; Row < 3; ++Row)
            if (std::fabs(A[Row][Column]) > std::fabs(A[Pivot][Column])) Pivot = Row;
        if (std::fabs(A[Pivot][Column]) < 1e-12) return Even;
        if (Pivot != Column)
            for (int K = 0; K < 4; ++K) std::swap(A[Pivot][K], A[Column][K]);
        for (int Row = 0; Row < 3; ++Row)
        {
            if (Row == Column) continue;
            const double Factor = A[Row][Column] / A[Column][Column];
            for (int K = Column; K < 4; ++K) A[Row][K] -= Factor * A[Column][K];
        }
    }
    const double a = A[0][3] / A[0][0], b = A[1][3] / A[1][1], c = A[2][3] / A[2][2];
    std::vector<float> Shares(N);
    for (size_t I = 0; I < N; ++I) Shares[I] = float(1.0 / Count + a * Points[I].X + b * Points[I].Y + c);
    return Shares;
}

FVehicleSpec FVehicleSpec::Finish(FVehicleSpec Spec)
{
    if (Spec.HasSpringAxis)
    {
        FVector Axis = Spec.SpringAxis;
        if (Axis.Z > 0.0f) Axis = {-Axis.X, -Axis.Y, -Axis.Z};
        const float Length = std::sqrt(Axis.X * Axis.X + Axis.Y * Axis.Y + Axis.Z * Axis.Z);
        Axis = {Axis.X / Length, Axis.Y / Length, Axis.Z / Length};
        // cross((0, 0, -1), a) and 1 + dot((0, 0, -1), a)
        Spec.SpringAxisRotation = VehicleQuat::Normalize({Axis.Y, -Axis.X, 0.0f, 1.0f - Axis.Z});
    }
    Spec.InverseInertia = Spec.Inertia.Inverse();
    std::vector<FVector> Points;
    Points.reserve(Spec.Springs.size());
    for (const FSpring& Spring : Spec.Springs) Points.push_back({Spring.Offset.X, Spring.Offset.Y, 0.0f});
    Spec.SprungMassFractions = SprungMassFractionsOf(Points);
    return Spec;
}

// ---- The seven rows --------------------------------------------------------------------

namespace
{

constexpr float SpringMaxAccel = 6000.0f;
constexpr float Infinity = std::numeric_limits<float>::infinity();

void AddSprings(FVehicleSpec& Spec, std::initializer_list<FVector> Offsets, float Length, float Stiff, float Damp)
{
    for (const FVector& Offset : Offsets) Spec.Springs.push_back({Offset, Length, Stiff, Damp, SpringMaxAccel, true});
}

void AddGears(FVehicleSpec& Spec, std::initializer_list<FVehicleSpec::FGear> Gears)
{
    Spec.Gears.assign(Gears.begin(), Gears.end());
}

// The small spheres of radius 2 first, then the large ones.
void AddHull(FVehicleSpec& Spec, std::initializer_list<FVector> Points, std::initializer_list<FHullSphere> Large)
{
    for (const FVector& Point : Points) Spec.Hull.push_back({2.0f, Point});
    Spec.Hull.insert(Spec.Hull.end(), Large.begin(), Large.end());
}

// Shared by the carts and the push cannon: their roll is stiffened, they
// never lean, and they pitch-lean not at all.
void NoLean(FVehicleSpec& Spec)
{
    Spec.AirDampRight = 2.22222f;
    Spec.LeanBuildRate = 0.0f;
    Spec.LeanMaxRate = 0.0f;
    Spec.PitchLeanDecay = 0.0f;
    Spec.PitchLeanMaxRate = 0.0f;
}

} // namespace

FVehicleSpec FVehicleSpec::GolfCart()
{
    FVehicleSpec S;
    S.Class = "GolfCartVehicleSK_C";
    S.SpringDampScale = 1.5f;
    S.BrakeDecel = 1.5f;
    S.AirDampRight = 1.5f;
    S.LeanYawRateThreshold = 0.25f;
    S.LeanBuildRate = 5000.0f;
    S.LeanDecay = 500.0f;
    S.CentreOfMass = {-30.7f, -0.05f, 84.78f};
    S.Inertia = FVehicleMatrix::Inertia(4061.57f, 4.54f, 67.84f, 7500.96f, 0.59f, 6912.41f);
    S.RootBodyOffset = {0.0f, 0.0f, 27.246f};
    S.FrontAxle = {90.77f, 0.0f, 50.0f};
    S.RearAxle = {-97.79f, 0.0f, 50.0f};
    AddSprings(S, {{135, 60, -35}, {135, -60, -35}, {-80, 60, -35}, {-80, -60, -35}}, 60, 160, 8);
    AddGears(S, {{15, false, true}, {38, true, true}, {42, false, false}});
    AddHull(S,
            {{57.1f, -79, 33.9f},      {30.9f, -80, 96.4f},     {-63, -70.2f, 197.4f},  {-88, -61.9f, 201.9f},
             {-183.8f, -58.8f, 76.3f}, {-166.7f, -65.7f, 38.4f}, {116.3f, -60.9f, 58.9f}, {-95.1f, 0, 11.8f},
             {-188.6f, 0, 76.3f},      {58, -55.1f, 181.3f},    {30.9f, 80, 96.4f},     {-166.7f, 65.7f, 38.4f},
             {-61.8f, 70.2f, 197.4f},  {57.1f, 79, 33.9f},      {100.5f, 0, 16.1f},     {116.3f, 60.9f, 58.9f},
             {122.8f, 0, 61.6f},       {58, 55.1f, 181.3f},     {68.1f, 0, 178.5f},     {-76.5f, 0, 209.1f},
             {-88, 61.9f, 201.9f},     {-92.3f, 0, 203.9f},     {-183.8f, 58.8f, 76.3f}, {-177.7f, 0, 39.6f}},
            {{37.4f, {-133.7f, -30.6f, 149}},
             {37.4f, {-133.7f, -30.6f, 227.5f}},
             {37.4f, {-134.1f, 32.2f, 149}},
             {37.4f, {-134.1f, 32.2f, 227.5f}}});
    return Finish(std::move(S));
}

FVehicleSpec FVehicleSpec::ShoppingCart()
{
    FVehicleSpec S;
    S.Class = "ShoppingCartVehicleSK_C";
    S.FrontTractionStart = 1.0f;
    S.RearTractionStart = 1.0f;
    S.SlowTractionBelowKmh = -Infinity;
    NoLean(S);
    S.UseBraking = false;
    S.CentreOfMass = {2.5f, 0.0f, 67.18f};
    S.Inertia = FVehicleMatrix::Inertia(1186.71f, 0, 0, 1718.42f, 0, 1598.38f);
    S.FrontAxle = {52.73f, 0.0f, 50.0f};
    S.RearAxle = {-38.42f, 0.0f, 50.0f};
    AddSprings(S, {{50, 38, -15}, {50, -38, -15}, {-32, 38, -15}, {-32, -38, -15}}, 58, 108, 8);
    AddGears(S, {{1, true, true}, {10, true, true}, {15, true, true}});
    AddHull(S,
            {{-55, 40, 131.3f},
             {-55, 40, 56.3f},
             {-40, 40, 41.3f},
             {60, 40, 56.3f},
             {60, 40, 131.3f},
             {60, -40, 56.3f},
             {60, -40, 131.3f},
             {-55, -40, 131.3f},
             {-55, -40, 56.3f},
             {-40, -40, 41.3f}},
            {{50, {-94.8f, 0, 72.9f}}, {50, {-94.8f, 0, 102.9f}}, {45, {15.2f, 0, 98.9f}}, {45, {15.2f, 0, 138.9f}}});
    return Finish(std::move(S));
}

FVehicleSpec FVehicleSpec::Quad()
{
    FVehicleSpec S;
    S.Class = "AntelopeVehicle_C";
    S.Mass = 300.0f;
    S.AngularDamping = 0.1f;
    S.SpringDampScale = 1.5f;
    S.MaxUprightTiltDegrees = 55.0f;
    S.BrakeDecel = 1.5f;
    S.FrontLateralMax = 6200.0f;
    S.RearLateralMax = 6000.0f;
    S.FrontTractionSlow = 0.75f;
    S.RearTractionSlow = 0.9f;
    S.AirDampRight = 1.5f;
    S.LeanYawRateThreshold = 0.25f;
    S.LeanBuildRate = 5000.0f;
    S.LeanDecay = 500.0f;
    S.BrakeAfterTraction = true;
    S.CentreOfMass = {-32.74f, -0.41f, 53.97f};
    S.Inertia = FVehicleMatrix::Inertia(1638.23f, 0, 46.04f, 3730.87f, 0, 4177.67f);
    S.RootBodyOffset = {0.0f, 0.0f, 27.246f};
    S.FrontAxle = {52.67f, 0.0f, 50.0f};
    S.RearAxle = {-76.55f, 0.0f, 50.0f};
    AddSprings(S, {{60, 60, -5}, {60, -60, -5}, {-50, 60, -5}, {-50, -60, -5}}, 60, 140, 8);
    AddGears(S, {{22, true, true}, {30, false, false}, {35, false, false}});
    AddHull(S,
            {{-130.5f, -61.6f, 69.6f}, {90.8f, -55.4f, 53.7f}, {-125.3f, -53.8f, 82.8f}, {29.8f, -65.3f, 22.1f},
             {96.3f, -0.4f, 70.8f},    {-132.1f, -0.4f, 58.7f}, {22.5f, -44.5f, 105.4f}, {-119.3f, -0.4f, 95.6f},
             {104.1f, -41.1f, 51.9f},  {-80.8f, 2.3f, 16.3f},  {29.8f, 64.5f, 22.1f},   {-130.5f, 60.8f, 69.6f},
             {22.5f, 43.7f, 105.4f},   {-125.3f, 52.9f, 82.8f}, {90.8f, 54.5f, 53.7f},   {104.1f, 40.2f, 51.9f},
             {110.6f, -0.4f, 51.6f},   {16.4f, -0.4f, 124.1f}},
            {{30.8f, {-75.9f, 0, 95.9f}},
             {30.8f, {-75.9f, 0, 156.8f}},
             {30.7f, {-1.5f, 0, 94.5f}},
             {30.7f, {-1.5f, 0, 135.3f}}});
    return Finish(std::move(S));
}

FVehicleSpec FVehicleSpec::PushCannon()
{
    FVehicleSpec S;
    S.Class = "PushCannon_C";
    S.GravityZ = -1500.0f;
    S.RollingResistance = 20.0f;
    S.QuadraticDrag = 0.0002f;
    S.RollingSpeedCap = 5.0f;
    S.FrontTractionStart = 1.0f;
    S.RearTractionStart = 1.0f;
    S.SlowTractionBelowKmh = -Infinity;
    NoLean(S);
    S.UseBraking = false;
    S.CentreOfMass = {20.61f, 0.02f, 52.96f};
    S.Inertia = FVehicleMatrix::Inertia(1094.667f, 0, 0, 2669.667f, 0, 3241.667f);
    S.RootBodyOffset = {2.1875f, 0.0235f, 21.447f};
    S.FrontAxle = {52.73f, 0.0f, 50.0f};
    S.RearAxle = {-38.42f, 0.0f, 50.0f};
    AddSprings(S, {{50, 38, -15}, {50, -38, -15}, {-32, 38, -15}, {-32, -38, -15}}, 48, 108, 8);
    AddGears(S, {{1, true, true}, {7, true, true}, {10, true, true}});
    // The corners of a box about the centre of mass, x varying slowest.
    for (float X : {-85.0f, 85.0f})
        for (float Y : {-50.0f, 50.0f})
            for (float Z : {-28.0f, 28.0f})
                S.Hull.push_back({2.0f, {X + S.CentreOfMass.X, Y + S.CentreOfMass.Y, Z + S.CentreOfMass.Z}});
    S.Hull.push_back({50, {-92.66f, 0.02f, 94.39f}});
    S.Hull.push_back({50, {-92.66f, 0.02f, 124.39f}});
    S.Hull.push_back({45, {92.3f, 0.02f, 121.3f}});
    S.Hull.push_back({45, {-3.69f, 0.02f, 104.4f}});
    S.Hull.push_back({45, {-99.7f, 0.02f, 87.5f}});
    return Finish(std::move(S));
}

FVehicleSpec FVehicleSpec::Hoverboard()
{
    FVehicleSpec S;
    S.Class = "JackalVehicle_Orvane_C";
    S.Mass = 75.0f;
    S.AngularDamping = 0.1f;
    S.SpringDampScale = 1.5f;
    S.SpringNormalLimit = 1.0f;
    S.MinFirmContacts = 2;
    S.MaxUprightTiltDegrees = 55.0f;
    S.MaxHoldSlopeDegrees = 55.0f;
    S.BrakeDecel = 0.25f;
    S.RollingResistance = 10.0f;
    S.QuadraticDrag = 0.001f;
    S.RollingSpeedCap = 30.0f;
    S.LateralStiffness = 3.5f;
    S.FrontLateralMax = 50200.0f;
    S.RearLateralMax = 50200.0f;
    S.FrontTractionStart = 0.5f;
    S.RearTractionStart = 0.5f;
    S.FrontTractionFull = 0.5f;
    S.RearTractionFull = 0.5f;
    S.SlowTractionBelowKmh = -Infinity;
    S.AirDampRight = 1.5f;
    S.LeanYawRateThreshold = 0.25f;
    S.LeanBuildRate = 1000.0f;
    S.LeanDecay = 500.0f;
    S.RightingKpGround = 30.0f;
    S.RightingKdGround = 15.0f;
    S.RightingKpAir = 10.0f;
    S.RightingKdAir = 5.0f;
    S.RightingStrength = 1.0f;
    S.RestSpeed = 0.5f;
    S.RestAngularSpeedDegrees = 0.5f;
    S.RollingOnGroundOnly = false;
    S.CentreOfMass = {-0.71f, 0.01f, 14.84f};
    S.Inertia = FVehicleMatrix::Inertia(116.03f, 0.1f, 2.46f, 1710.98f, -0.04f, 1780.01f);
    S.FrontAxle = {70.0f, 0.0f, 16.0f};
    S.RearAxle = {-70.0f, 0.0f, 14.5f};
    AddSprings(S, {{70, 0, 0}, {-70, 0, 0}}, 110, 25, 3);
    AddGears(S, {{10, true, true}, {16, false, false}, {28, false, false}});
    AddHull(S,
            {{-57.9f, 17.8f, -1},
             {58.3f, 17.7f, -1},
             {-57.9f, -17.8f, -1},
             {-79.3f, 17.8f, 10.3f},
             {80.2f, 6.4f, 10.3f},
             {-79.3f, -17.8f, 10.3f},
             {80.2f, -6.4f, 10.3f},
             {-73, 10.3f, 16.8f},
             {74.6f, 3.2f, 16.8f},
             {58.3f, -17.8f, -1},
             {66.3f, 17.9f, 10.3f},
             {66.3f, -17.8f, 10.3f}},
            {{37.25f, {-1, 0, 51}}, {37.25f, {-1, 0, 139.5f}}});
    return Finish(std::move(S));
}

FVehicleSpec FVehicleSpec::Biplane()
{
    FVehicleSpec S;
    S.Class = "FerretVehicle_C";
    S.Mass = 1000.0f;
    S.MaxUprightTiltDegrees = 70.0f;
    S.BrakeDecel = 0.0f;
    S.RollingResistance = 3.0f;
    S.QuadraticDrag = 0.00001f;
    S.RollingSpeedCap = 17.0f;
    S.AirAngularDamping = 4.0f;
    NoLean(S);
    S.BrakeAfterTraction = true;
    S.RollingOnGroundOnly = false;
    S.HasSpringAxis = true;
    S.SpringAxis = {0.2848f, 0.0f, 0.9586f};
    S.CentreOfMass = {-14.33f, 0.0f, 137.55f};
    S.Inertia = FVehicleMatrix::Inertia(2395.49f, 0, 283.81f, 5639.38f, 0, 5614.55f);
    S.RootBodyOffset = {0.0f, 0.0f, 137.811f};
    S.FrontAxle = {14.57f, 0.0f, 50.0f};
    S.RearAxle = {-304.18f, 0.0f, 87.2f};
    AddSprings(S, {{40, 75, -50}, {40, -75, -50}}, 98, 120, 14);
    AddSprings(S, {{-280, 0, -8}}, 50, 120, 12);
    AddGears(S, {{6, false, false}});
    AddHull(S,
            {{-83.8f, -258.3f, 90.6f},
             {-83.8f, -258.3f, 194.6f},
             {-83.8f, 258.3f, 90.6f},
             {-83.8f, 258.3f, 194.6f},
             {67.2f, -258.3f, 90.6f},
             {67.2f, -258.3f, 194.6f},
             {67.2f, 258.3f, 90.6f},
             {67.2f, 258.3f, 194.6f},
             {-387.5f, -108.8f, 156.6f},
             {-387.5f, -108.8f, 175.1f},
             {-387.5f, 108.8f, 156.6f},
             {-387.5f, 108.8f, 175.1f},
             {-290, -108.8f, 156.6f},
             {-290, -108.8f, 175.1f},
             {-290, 108.8f, 156.6f},
             {-290, 108.8f, 175.1f}},
            {{72, {-63, 0, 143.1f}},
             {72, {0.7f, 0, 137.6f}},
             {72, {64.3f, 0, 132}},
             {35.5f, {-298.5f, 0, 158.5f}},
             {35.5f, {-190.7f, 0, 134.1f}},
             {35.5f, {-82.9f, 0, 109.8f}}});
    auto Flight = std::make_shared<FFlight>();
    *Flight = {60, 40, 30, 3, 3, 0.1f, 0.5f, 100, 300, 500, 1000, 1, 1, 0.45f, 30, 50, 100, 100, 4, 1, 0};
    S.Flight = std::move(Flight);
    return Finish(std::move(S));
}

FVehicleSpec FVehicleSpec::Baller()
{
    FVehicleSpec S;
    S.Class = "OctopusVehicle_C";
    S.Friction = 0.0f;
    S.Restitution = 0.25f;
    S.MaxHoldSlopeDegrees = 15.0f;
    S.CentreOfMass = {0.2733f, 0.0f, 76.4117f};
    S.Inertia = FVehicleMatrix::Inertia(2250, 0, 0, 2250, 0, 2250);
    S.Hull.push_back({75.0f, S.CentreOfMass});
    S.SphericalDrive = std::make_shared<const FSphericalDrive>(FSphericalDrive{76, 10, 0.175f, 0.9f, 20});
    return Finish(std::move(S));
}

// ---- Lookup ----------------------------------------------------------------------------

namespace
{
struct FRows
{
    std::vector<FVehicleSpec> Rows;
    std::vector<const FVehicleSpec*> Pointers;

    FRows()
    {
        Rows = {FVehicleSpec::GolfCart(),   FVehicleSpec::ShoppingCart(), FVehicleSpec::Quad(),
                FVehicleSpec::PushCannon(), FVehicleSpec::Hoverboard(),   FVehicleSpec::Biplane(),
                FVehicleSpec::Baller()};
        for (const FVehicleSpec& Row : Rows) Pointers.push_back(&Row);
    }
};

const FRows& Rows()
{
    static const FRows Table;
    return Table;
}
} // namespace

const FVehicleSpec* FVehicleSpec::For(std::string_view ClassName)
{
    for (const FVehicleSpec* Row : Rows().Pointers)
        if (Row->Class == ClassName) return Row;
    return nullptr;
}

std::span<const FVehicleSpec* const> FVehicleSpec::All() { return Rows().Pointers; }

} // namespace vorel
