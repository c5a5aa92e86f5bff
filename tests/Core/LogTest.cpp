#include "Core/Log.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

void SayOnce() { Log::OncePerCallSite("once per site"); }

TEST(Log, OncePerCallSiteAndKey)
{
    FLogCapture Capture;
    SayOnce();
    SayOnce();
    Log::OncePerKey("LogTest|A", "key A");
    Log::OncePerKey("LogTest|A", "key A");
    Log::OncePerKey("LogTest|B", "key B");
    EXPECT_EQ(Capture.CountOf("once per site"), 1u);
    EXPECT_EQ(Capture.CountOf("key A"), 1u);
    EXPECT_EQ(Capture.CountOf("key B"), 1u);
}

TEST(Log, CallSiteNamesFileLineAndFunction)
{
    const std::string Site = Log::CallSite();
    EXPECT_NE(Site.find("LogTest.cpp:"), std::string::npos) << Site;
    EXPECT_NE(Site.find("("), std::string::npos) << Site;
}

} // namespace
} // namespace vorel
