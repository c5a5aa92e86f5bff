#include "Benchmark/Probes/HttpUrl.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

TEST(HttpUrl, ParsesAbsoluteAddresses)
{
    const struct
    {
        const char* Text;
        std::optional<std::string> Normalised; // nullopt: refused
        const char* Host;
        uint16_t Port;
    } Cases[] = {
        {"http://127.0.0.1:9000", "http://127.0.0.1:9000/", "127.0.0.1", 9000},
        {"HTTPS://Api.Example/", "https://api.example/", "api.example", 443},
        {"http://api.example:80/a/./b/../c?x=1#frag", "http://api.example/a/c?x=1", "api.example", 80},
        {"https://user:pw@host:8443/base/", "https://host:8443/base/", "host", 8443},
        {"http://[::1]:8000/", "http://[::1]:8000/", "::1", 8000},
        {"http://h:", "http://h/", "h", 80},
        {"http://h:65536/", std::nullopt, "", 0},
        {"http://h:12x/", std::nullopt, "", 0},
        {"ftp://h/", std::nullopt, "", 0},
        {"/relative", std::nullopt, "", 0},
        {"http:///nohost", std::nullopt, "", 0},
        {"http://[zz]/", std::nullopt, "", 0},
        {"http://h/a b", std::nullopt, "", 0},
        {"", std::nullopt, "", 0},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        const std::optional<FHttpUrl> Url = FHttpUrl::Parse(Case.Text);
        ASSERT_EQ(Url.has_value(), Case.Normalised.has_value());
        if (!Url) continue;
        EXPECT_EQ(Url->ToString(), *Case.Normalised);
        EXPECT_EQ(Url->Host, Case.Host);
        EXPECT_EQ(Url->Port, Case.Port);
    }
}

TEST(HttpUrl, ResolvesReferences)
{
    const FHttpUrl Base = *FHttpUrl::Parse("http://a:8000/b/c/d;p?q");
    const struct
    {
        const char* Reference;
        const char* Expected;
    } Cases[] = {
        {"/", "http://a:8000/"},
        {"/account/api/oauth/token", "http://a:8000/account/api/oauth/token"},
        {"/x?profileId=orvane&rvn=-1", "http://a:8000/x?profileId=orvane&rvn=-1"},
        {"g", "http://a:8000/b/c/g"},
        {"./g", "http://a:8000/b/c/g"},
        {"../g", "http://a:8000/b/g"},
        {"../../../g", "http://a:8000/g"},
        {"?y", "http://a:8000/b/c/d;p?y"},
        {"", "http://a:8000/b/c/d;p?q"},
        {"#s", "http://a:8000/b/c/d;p?q"},
        {"//other/x", "http://other/x"},
        {"https://secure:444/z", "https://secure:444/z"},
        // Profile paths with an empty account id keep their two slashes.
        {"/p//client", "http://a:8000/p//client"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Reference);
        const std::optional<FHttpUrl> Resolved = Base.Resolve(Case.Reference);
        ASSERT_TRUE(Resolved.has_value());
        EXPECT_EQ(Resolved->ToString(), Case.Expected);
    }
    EXPECT_FALSE(Base.Resolve("mailto:x@y").has_value());
}

TEST(HttpUrl, EqualityIgnoresUserInformationAndFragment)
{
    EXPECT_EQ(*FHttpUrl::Parse("http://u:p@h:1/x?q#f"), *FHttpUrl::Parse("http://h:1/x?q#g"));
    EXPECT_NE(*FHttpUrl::Parse("http://h:1/x?q"), *FHttpUrl::Parse("http://h:1/x?r"));
    EXPECT_NE(*FHttpUrl::Parse("http://h:1/x"), *FHttpUrl::Parse("https://h:1/x"));
    EXPECT_TRUE(FHttpUrl::Parse("http://h/")->SameOrigin(*FHttpUrl::Parse("http://H:80/other")));
    EXPECT_FALSE(FHttpUrl::Parse("http://h/")->SameOrigin(*FHttpUrl::Parse("http://h:81/")));
}

} // namespace
} // namespace vorel
