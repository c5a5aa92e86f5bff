#include "Core/Url.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

TEST(FUrl, Defaults)
{
    const FUrl Url;
    EXPECT_EQ(Url.Protocol, "gravik");
    EXPECT_EQ(Url.Host, "0.0.0.0");
    EXPECT_EQ(Url.Port, 7777);
    EXPECT_EQ(Url.Map, "VideRuvid");
    EXPECT_TRUE(Url.Options.empty());
    EXPECT_EQ(Url.Portal, "");
    EXPECT_TRUE(Url.Valid);
    EXPECT_EQ(Url.ToString(), "VideRuvid");
    EXPECT_EQ(Url.ToString(true), "gravik:VideRuvid");
    EXPECT_EQ(Url.OptionsToString(), "");
}

TEST(FUrl, FromString)
{
    struct FCase
    {
        const char* Text;
        const char* Map;
        std::vector<std::string> Options;
        const char* Portal;
    };
    const FCase Cases[] = {
        {"MatchMap?Name=Bob??SplitscreenCount=1#Spawn2", "MatchMap", {"Name=Bob", "SplitscreenCount=1"}, "Spawn2"},
        {"", "", {}, ""},
        {"?a", "", {"a"}, ""},
        {"Map?", "Map", {}, ""},
        {"Map#", "Map", {}, ""},
        {"Map#P?x#y", "Map", {}, "P?x#y"},
        {"#OnlyPortal", "", {}, "OnlyPortal"},
        {"proto://host:1/Map?load", "proto://host:1/Map", {"load"}, ""},
        {"/Game/Maps/Arena?Name=A B?=x", "/Game/Maps/Arena", {"Name=A B", "=x"}, ""},
    };
    for (const FCase& Case : Cases)
    {
        const FUrl Url = FUrl::FromString(Case.Text);
        EXPECT_EQ(Url.Map, Case.Map) << Case.Text;
        EXPECT_EQ(Url.Options, Case.Options) << Case.Text;
        EXPECT_EQ(Url.Portal, Case.Portal) << Case.Text;
        // Protocol, host and port are never parsed.
        EXPECT_EQ(Url.Protocol, "gravik") << Case.Text;
        EXPECT_EQ(Url.Host, "0.0.0.0") << Case.Text;
        EXPECT_EQ(Url.Port, 7777) << Case.Text;
        EXPECT_TRUE(Url.Valid) << Case.Text;
    }
}

TEST(FUrl, PrintAndParseRoundTrip)
{
    for (const char* Text : {"MatchMap?Name=Bob?SplitscreenCount=1#Spawn2", "VideRuvid", "?a", "", "M#p", "M?a?b=c"})
    {
        const FUrl Url = FUrl::FromString(Text);
        EXPECT_EQ(Url.ToString(), Text);
        EXPECT_EQ(FUrl::FromString(Url.ToString()), Url) << Text;
        EXPECT_EQ(Url.ToString(true), std::string("gravik:") + Text);
    }
}

TEST(FUrl, PrintsProtocolHostAndPortWhenTheyDiffer)
{
    FUrl Url = FUrl::FromString("Map?x#p");
    Url.Protocol = "other";
    EXPECT_EQ(Url.ToString(), "other:Map?x#p");
    Url.Host = "127.0.0.1";
    EXPECT_EQ(Url.ToString(), "other://127.0.0.1/Map?x#p");
    Url.Port = 7778;
    EXPECT_EQ(Url.ToString(), "other://127.0.0.1:7778/Map?x#p");
    Url.Protocol = "gravik";
    EXPECT_EQ(Url.ToString(), "Map?x#p");
    Url.Host = "::1";
    EXPECT_EQ(Url.ToString(true), "gravik://[::1]:7778/Map?x#p");
}

TEST(FUrl, GetOption)
{
    struct FCase
    {
        std::vector<std::string> Options;
        const char* Key;
        std::optional<std::string> Expected; // with the default nullopt
    };
    const FCase Cases[] = {
        {{"load"}, "load", ""},
        {{"load=1"}, "load", "=1"},
        {{"other"}, "load", std::nullopt},
        {{"Name=Player"}, "Name=", "Player"},
        {{"Name=Player"}, "Name", "=Player"},
        {{"Names=x", "Name=Bob"}, "Name", "=Bob"},
        {{"Names=x"}, "Name", std::nullopt},
        {{"Names=x"}, "Name=", std::nullopt},
        {{"name=bob"}, "Name=", std::nullopt},
        {{"Name=A", "Name=B"}, "Name=", "A"},
        {{"Name="}, "Name=", ""},
        {{"x"}, "", std::nullopt},
    };
    for (const FCase& Case : Cases)
    {
        FUrl Url;
        Url.Options = Case.Options;
        EXPECT_EQ(Url.GetOption(Case.Key, std::nullopt), Case.Expected) << Case.Key;
    }
    FUrl Url;
    EXPECT_EQ(Url.GetOption("Name=", "Fallback"), "Fallback");
    EXPECT_EQ(Url.GetOption("", "Fallback"), "Fallback");
}

TEST(FUrl, RemoveOption)
{
    FUrl Url = FUrl::FromString("M?Name=Bob?NAME?Names=1?Other?name=2");
    EXPECT_EQ(Url.RemoveOption("name"), 3);
    EXPECT_EQ(Url.Options, (std::vector<std::string>{"Names=1", "Other"}));
    EXPECT_EQ(Url.RemoveOption("name"), 0);
    EXPECT_EQ(Url.OptionsToString(), "?Names=1?Other");
}

} // namespace
} // namespace vorel
