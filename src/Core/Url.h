#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

// The travel and login URL: a map with options ("?Name=Player?SplitscreenCount=1")
// and an optional portal ("#Start2"). Protocol, host and port are carried with
// fixed defaults; the parser reads only the map, the options and the portal.
struct FUrl
{
    static constexpr std::string_view DefaultProtocol = "gravik";
    // The any-address; the host is kept as its text and compared by value.
    static constexpr std::string_view DefaultHost = "0.0.0.0";
    static constexpr int32_t DefaultPort = 7777;
    static constexpr std::string_view DefaultMap = "VideRuvid";

    std::string Protocol{DefaultProtocol};
    std::string Host{DefaultHost};
    int32_t Port = DefaultPort;
    std::string Map{DefaultMap};
    // Each option is one text such as "Name=Player" or a bare key, in order.
    std::vector<std::string> Options;
    std::string Portal;
    // True for every constructed URL; readers test it.
    bool Valid = true;

    bool operator==(const FUrl&) const = default;

    // Everything after the first "#" is the portal; the rest splits at every
    // "?" into the map (the first piece, possibly empty) and the non-empty
    // options. Protocol, host and port keep their defaults: "proto://host:1/Map"
    // is all map.
    static FUrl FromString(std::string_view Text);

    // The map, each option after "?", then "#" and the portal when there is
    // one; preceded by the protocol and ":" when fully qualified or when the
    // protocol is not the default, and then by "//host[:port]/" when host or
    // port differ from their defaults.
    std::string ToString(bool bFullyQualified = false) const;

    // Each option preceded by "?", in order; "" when there are none.
    std::string OptionsToString() const;

    // The first option that begins with Key (exact case) and then ends or goes
    // on with "=": with a Key ending in "=", the rest after it ("Name=" on
    // "Name=Player" gives "Player"); otherwise the rest including "=" ("Name"
    // gives "=Player"), or "" for the bare option. No match, or an empty Key,
    // gives Default.
    std::optional<std::string> GetOption(std::string_view Key, std::optional<std::string> Default) const;

    // Removes every option that begins with Key ignoring case and then ends or
    // goes on with "="; returns how many were removed.
    int32_t RemoveOption(std::string_view Key);
};

} // namespace vorel
