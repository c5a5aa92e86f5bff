#include "Physics/SphereCast.h"

#include "Net/AllocationCounter.h"
#include "Physics/CollisionTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorel
{
namespace
{

using test::BoxPlanes;

constexpr float Tolerance = 1e-4f;

void ExpectNear(const FVector& Actual, const FVector& Expected, float Within = Tolerance)
{
    EXPECT_NEAR(Actual.X, Expected.X, Within);
    EXPECT_NEAR(Actual.Y, Expected.Y, Within);
    EXPECT_NEAR(Actual.Z, Expected.Z, Within);
}

FConvexBody Cube(float Half) { return FConvexBody::FromPlanes(BoxPlanes({-Half, -Half, -Half}, {Half, Half, Half})); }

TEST(FConvexBody, ACubeHasEightCornersTwelveEdgesSixFacesAndATouchingPlaneIsNoFace)
{
    const FConvexBody Six = Cube(1.0f);
    EXPECT_EQ(Six.Vertices.size(), 8u);
    EXPECT_EQ(Six.Edges.size(), 24u);
    EXPECT_EQ(std::count(Six.IsFace.begin(), Six.IsFace.end(), uint8_t(1)), 6);

    // A seventh plane that only touches the edge x = y = 1.
    std::vector<float> Planes = BoxPlanes({-1, -1, -1}, {1, 1, 1});
    const float Root = std::sqrt(0.5f);
    Planes.insert(Planes.end(), {Root, Root, 0.0f, 2.0f * Root, 0.5f /* a trailing number is ignored */});
    const FConvexBody Seven = FConvexBody::FromPlanes(Planes);
    ASSERT_EQ(Seven.Planes.size(), 7u);
    EXPECT_EQ(Seven.Vertices.size(), 8u);
    EXPECT_EQ(Seven.Edges.size(), 24u);
    EXPECT_EQ(Seven.IsFace[6], 0);
    // It still names the lowest corner lying on it, which the world-space
    // mapping places it by.
    ASSERT_GE(Seven.PlaneVertex[6], 0);
    const FVector OnEdge = Seven.Vertices[size_t(Seven.PlaneVertex[6])];
    EXPECT_NEAR(OnEdge.X, 1.0f, Tolerance);
    EXPECT_NEAR(OnEdge.Y, 1.0f, Tolerance);

    // Swept at that edge along the diagonal, the sphere meets the edge, not
    // the seventh plane as a face.
    FSweepHit Hit;
    ASSERT_TRUE(FSphereCast::CastConvex(Seven, FBodyTransform{}, Hit, {3, 3, 0}, {-4, -4, 0}, 0.5f));
    const float Contact = (3.0f - (1.0f + 0.5f * Root)) / 4.0f;
    EXPECT_NEAR(Hit.Time, Contact, Tolerance);
    ExpectNear(Hit.Normal, {Root, Root, 0});
    ExpectNear(Hit.Location, {1, 1, 0});
}

TEST(FConvexBody, PlanesThatEncloseNothingAreNeverHit)
{
    // Three planes meet in one corner only.
    const FConvexBody Open = FConvexBody::FromPlanes(std::vector<float>{1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1});
    EXPECT_LT(Open.Vertices.size(), 4u);
    FSweepHit Hit;
    EXPECT_FALSE(FSphereCast::CastConvex(Open, FBodyTransform{}, Hit, {5, 5, 5}, {-10, -10, -10}, 1.0f));
    EXPECT_EQ(Hit, FSweepHit{});
}

TEST(FSweepHit, AContactMustBeStrictlyEarlierAndAnOverlapStrictlyDeeper)
{
    FSweepHit Hit;
    EXPECT_TRUE(Hit.RecordContact(0.5f, {0, 0, 1}, {1, 2, 3}));
    // The same time again: the first keeps the record.
    EXPECT_FALSE(Hit.RecordContact(0.5f, {1, 0, 0}, {9, 9, 9}));
    EXPECT_EQ(Hit.Normal, (FVector{0, 0, 1}));
    EXPECT_TRUE(Hit.RecordContact(0.25f, {1, 0, 0}, {4, 5, 6}));
    EXPECT_EQ(Hit.Time, 0.25f);

    EXPECT_TRUE(Hit.RecordOverlap(5.0f, {0, 1, 0}, {7, 7, 7}));
    EXPECT_TRUE(Hit.bStartPenetrating);
    EXPECT_EQ(Hit.Time, 0.0f);
    EXPECT_FALSE(Hit.RecordOverlap(5.0f, {0, -1, 0}, {8, 8, 8}));
    EXPECT_FALSE(Hit.RecordContact(-1.0f, {0, 0, -1}, {0, 0, 0}));
    EXPECT_TRUE(Hit.RecordOverlap(6.0f, {-1, 0, 0}, {1, 1, 1}));
    EXPECT_EQ(Hit.PenetrationDepth, 6.0f);
    EXPECT_EQ(Hit.Normal, (FVector{-1, 0, 0}));
}

TEST(FSphereCast, AFreshHitIsNothingAndCastsLeaveItsNameAlone)
{
    const FSweepHit Fresh;
    EXPECT_EQ(Fresh.Name, "");
    EXPECT_EQ(Fresh.Actor, nullptr);
    EXPECT_EQ(Fresh.Time, 3.4028235e38f);

    FSweepHit Hit;
    Hit.Name = "a build";
    ASSERT_TRUE(FSphereCast::CastVertex(Hit, {10, 0, 0}, {0, 0, 0}, {20, 0, 0}, 1.0f));
    EXPECT_EQ(Hit.Name, "a build");
}

TEST(FSphereCast, ContactsBeyondTheDeltaAreRecordedWithTheirTime)
{
    FSweepHit Hit;
    ASSERT_TRUE(FSphereCast::CastSphere(Hit, {30, 0, 0}, 5.0f, {0, 0, 0}, {10, 0, 0}, 5.0f));
    EXPECT_FLOAT_EQ(Hit.Time, 2.0f);
    // A contact against a sphere records the sphere's centre.
    EXPECT_EQ(Hit.Location, (FVector{30, 0, 0}));
    ExpectNear(Hit.Normal, {-1, 0, 0});
}

TEST(FSphereCast, RadiusZeroIsALineTest)
{
    FSweepHit Hit;
    EXPECT_FALSE(FSphereCast::CastVertex(Hit, {5, 0, 0}, {0, 0, 0}, {10, 0, 0}, 0.0f));
    EXPECT_FALSE(FSphereCast::CastEdge(Hit, {5, -1, 0}, {5, 1, 0}, {0, 0, 0}, {10, 0, 0}, 0.0f));
    EXPECT_EQ(Hit, FSweepHit{});

    // Through the triangle's face, and through a point just outside its edge
    // that the face test's tolerance still takes.
    ASSERT_TRUE(FSphereCast::CastTriangle(Hit, {0, -10, -10}, {0, 10, -10}, {0, 0, 10}, {-5, 0, 0}, {10, 0, 0}, 0.0f));
    EXPECT_FLOAT_EQ(Hit.Time, 0.5f);
    ExpectNear(Hit.Normal, {-1, 0, 0});
    FSweepHit Edge;
    EXPECT_TRUE(FSphereCast::CastTriangle(Edge, {0, -10, -10}, {0, 10, -10}, {0, 0, 10}, {-5, 0, -10.0004f},
                                          {10, 0, 0}, 0.0f));
    FSweepHit Beside;
    EXPECT_FALSE(FSphereCast::CastTriangle(Beside, {0, -10, -10}, {0, 10, -10}, {0, 0, 10}, {-5, 0, -10.5f},
                                           {10, 0, 0}, 0.0f));

    // A convex body with radius 0: faces only.
    FSweepHit Face;
    ASSERT_TRUE(FSphereCast::CastConvex(Cube(1.0f), FBodyTransform{}, Face, {0, 0, 5}, {0, 0, -10}, 0.0f));
    EXPECT_FLOAT_EQ(Face.Time, 0.4f);
    FSweepHit Corner;
    EXPECT_FALSE(FSphereCast::CastConvex(Cube(1.0f), FBodyTransform{}, Corner, {1.5f, 1.5f, 5}, {0, 0, -10}, 0.0f));
}

TEST(FSphereCast, ACollinearTriangleIsNeverHitNotEvenAtItsEdges)
{
    FSweepHit Hit;
    EXPECT_FALSE(FSphereCast::CastTriangle(Hit, {0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {5, 0, 10}, {0, 0, -20}, 2.0f));
    EXPECT_EQ(Hit, FSweepHit{});
}

TEST(FSphereCast, StartsInsideAreOverlaps)
{
    // Centre exactly at a sphere's centre.
    FSweepHit Sphere;
    ASSERT_TRUE(FSphereCast::CastSphere(Sphere, {1, 2, 3}, 10.0f, {1, 2, 3}, {5, 0, 0}, 5.0f));
    EXPECT_TRUE(Sphere.bStartPenetrating);
    EXPECT_EQ(Sphere.Time, 0.0f);
    EXPECT_EQ(Sphere.PenetrationDepth, 15.0f);
    EXPECT_EQ(Sphere.Normal, (FVector{0, 0, 1}));
    EXPECT_EQ(Sphere.Location, (FVector{1, 2, 13}));

    // A centre inside a body: the full radius, out through the least-separated plane.
    FSweepHit Body;
    ASSERT_TRUE(FSphereCast::CastConvex(Cube(100.0f), FBodyTransform{}, Body, {0, 0, 90}, {100, 0, 0}, 20.0f));
    EXPECT_TRUE(Body.bStartPenetrating);
    EXPECT_FLOAT_EQ(Body.PenetrationDepth, 20.0f);
    ExpectNear(Body.Normal, {0, 0, 1});
    ExpectNear(Body.Location, {0, 0, 100});

    // Overlapping a face from outside: the depth is what the sphere reaches in.
    FSweepHit Near;
    ASSERT_TRUE(FSphereCast::CastConvex(Cube(100.0f), FBodyTransform{}, Near, {0, 0, 105}, {0, 0, 10}, 20.0f));
    EXPECT_NEAR(Near.PenetrationDepth, 15.0f, Tolerance);
    ExpectNear(Near.Location, {0, 0, 100});

    // Just touching is not overlapping (the 0.01 skin).
    FSweepHit Touch;
    EXPECT_FALSE(FSphereCast::CastSphere(Touch, {0, 0, 0}, 10.0f, {0, 0, 14.995f}, {0, 0, 10}, 5.0f));
    EXPECT_FALSE(Touch.bStartPenetrating);

    // Inside a capsule's side.
    FSweepHit Capsule;
    ASSERT_TRUE(FSphereCast::CastCapsule(Capsule, {0, 0, 0}, {0, 0, 100}, 10.0f, {4, 0, 50}, {1, 0, 0}, 2.0f));
    EXPECT_NEAR(Capsule.PenetrationDepth, 8.0f, Tolerance);
    ExpectNear(Capsule.Normal, {1, 0, 0});
    ExpectNear(Capsule.Location, {10, 0, 50});
}

TEST(FSphereCast, ACapsuleContactRecordsThePointOnItsAxis)
{
    FSweepHit Hit;
    ASSERT_TRUE(FSphereCast::CastCapsule(Hit, {0, 0, 0}, {0, 0, 100}, 10.0f, {50, 0, 40}, {-50, 0, 0}, 5.0f));
    EXPECT_FLOAT_EQ(Hit.Time, 0.7f);
    ExpectNear(Hit.Location, {0, 0, 40});
    ExpectNear(Hit.Normal, {1, 0, 0});
    // Over the top: the end cap.
    FSweepHit Cap;
    ASSERT_TRUE(FSphereCast::CastCapsule(Cap, {0, 0, 0}, {0, 0, 100}, 10.0f, {0, 0, 200}, {0, 0, -100}, 5.0f));
    EXPECT_FLOAT_EQ(Cap.Time, 0.85f);
    EXPECT_EQ(Cap.Location, (FVector{0, 0, 100}));
}

TEST(FSphereCast, AZeroScaleComponentLeavesTheNormalComponentUndivided)
{
    // The cube flattened to Z = 0: its top and bottom planes keep their
    // normals instead of dividing by the zero scale.
    FBodyTransform Flat;
    Flat.Translation = {0, 0, 50};
    Flat.Scale = {2, 1, 0};
    FSweepHit Hit;
    ASSERT_TRUE(FSphereCast::CastConvex(Cube(10.0f), Flat, Hit, {5, 0, 150}, {0, 0, -100}, 10.0f));
    EXPECT_FLOAT_EQ(Hit.Time, 0.9f);
    ExpectNear(Hit.Normal, {0, 0, 1});
    ExpectNear(Hit.Location, {5, 0, 50});
}

TEST(FSphereCast, AScaledRotatedBodyIsHitWhereItLies)
{
    // A cube of half size 1 stretched to 10 × 20 × 30 and turned a quarter about Z.
    FBodyTransform Placed;
    Placed.Translation = {100, 0, 0};
    Placed.Rotation = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
    Placed.Scale = {10, 20, 30};
    FSweepHit Hit;
    // Along X the turned body reaches 20 from its centre.
    ASSERT_TRUE(FSphereCast::CastConvex(Cube(1.0f), Placed, Hit, {0, 0, 0}, {100, 0, 0}, 5.0f));
    EXPECT_NEAR(Hit.Time, 0.75f, Tolerance);
    ExpectNear(Hit.Normal, {-1, 0, 0});
}

TEST(FSphereCast, ClosestOnTriangleFindsEachRegion)
{
    const FVector A{0, 0, 0};
    const FVector B{10, 0, 0};
    const FVector C{0, 10, 0};
    struct FCase
    {
        FVector Point;
        FVector Closest;
    } Cases[] = {
        {{-5, -5, 3}, A},        {{15, -1, 0}, B},         {{-1, 15, 2}, C},          {{5, -5, 1}, {5, 0, 0}},
        {{-5, 5, 0}, {0, 5, 0}}, {{10, 10, 4}, {5, 5, 0}}, {{2, 3, 7}, {2, 3, 0}},
    };
    for (const FCase& Case : Cases) ExpectNear(FSphereCast::ClosestOnTriangle(Case.Point, A, B, C), Case.Closest);
}

TEST(FSphereCast, TheFaceWinsATieAgainstItsEdges)
{
    // Straight down onto a triangle's face: face and edges cannot both win.
    FSweepHit Hit;
    ASSERT_TRUE(FSphereCast::CastTriangle(Hit, {-10, -10, 0}, {10, -10, 0}, {0, 10, 0}, {0, 0, 20}, {0, 0, -20}, 5.0f));
    EXPECT_FLOAT_EQ(Hit.Time, 0.75f);
    ExpectNear(Hit.Normal, {0, 0, 1});
    ExpectNear(Hit.Location, {0, 0, 0});
    // From below, the face's normal turns towards the start.
    FSweepHit Below;
    ASSERT_TRUE(FSphereCast::CastTriangle(Below, {-10, -10, 0}, {10, -10, 0}, {0, 10, 0}, {0, 0, -20}, {0, 0, 20}, 5.0f));
    ExpectNear(Below.Normal, {0, 0, -1});
}

TEST(FSphereCast, ConvexCastsAllocateNothingOnceTheScratchHoldsTheBody)
{
    const FConvexBody Box = Cube(50.0f);
    // A body with more planes than the scratch starts with.
    std::vector<float> Many;
    for (int I = 0; I < 70; ++I)
    {
        const float Angle = float(I) * 0.0897f;
        Many.insert(Many.end(), {std::cos(Angle), std::sin(Angle), 0.0f, 100.0f});
    }
    Many.insert(Many.end(), {0, 0, 1, 10, 0, 0, -1, 10});
    const FConvexBody Round = FConvexBody::FromPlanes(Many);
    ASSERT_GT(Round.Planes.size(), FSphereCast::MinScratch);

    FSweepHit Warm;
    FSphereCast::CastConvex(Round, FBodyTransform{}, Warm, {500, 0, 0}, {-1000, 0, 0}, 5.0f);
    const test::FAllocationScope Scope;
    for (int I = 0; I < 100; ++I)
    {
        FSweepHit Hit;
        FSphereCast::CastConvex(Box, FBodyTransform{}, Hit, {0, 0, 200}, {0, 0, -400}, 10.0f);
        FSphereCast::CastConvex(Round, FBodyTransform{}, Hit, {500, 0, 0}, {-1000, 0, 0}, 5.0f);
    }
    EXPECT_EQ(Scope.Allocations(), 0);
}

} // namespace
} // namespace vorel
