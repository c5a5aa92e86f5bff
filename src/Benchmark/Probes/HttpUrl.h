#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

// An absolute http or https address, held parsed. The host is kept in lower
// case and an IPv6 literal without its brackets; an empty path reads as "/".
// User information is kept only so that it can be left out: it never reaches
// the text form, a request or the results file.
struct FHttpUrl
{
    std::string Scheme = "http"; // "http" or "https"
    std::string UserInfo;
    std::string Host;
    uint16_t Port = 80;
    std::string Path = "/";
    std::string Query; // with its leading "?", empty when there is none
    std::string Fragment;

    // Equal addresses name the same resource: scheme, host, port, path and
    // query. User information and fragment play no part.
    bool operator==(const FHttpUrl& Other) const;

    // Reads an absolute address; nullopt for anything else (a relative
    // reference, another scheme, a port beyond 65535, blanks or controls).
    static std::optional<FHttpUrl> Parse(std::string_view Text);

    // RFC 3986 reference resolution against this address. A reference that
    // begins with "/" replaces the path and query; an empty one is this
    // address without its fragment. Nullopt when the result is no http(s)
    // address.
    std::optional<FHttpUrl> Resolve(std::string_view Reference) const;

    bool IsHttps() const { return Scheme == "https"; }
    bool IsIpv6Literal() const { return Host.find(':') != std::string::npos; }
    uint16_t DefaultPort() const { return IsHttps() ? 443 : 80; }
    // "host" or "[v6]", with ":port" when the port is not the scheme's own:
    // the value of the Host header.
    std::string Authority() const;
    // Path and query: the request target.
    std::string Target() const { return Path + Query; }
    // Scheme, host and port: credentials never cross from one origin to another.
    bool SameOrigin(const FHttpUrl& Other) const
    {
        return Scheme == Other.Scheme && Host == Other.Host && Port == Other.Port;
    }
    // "scheme://authority/path?query", the normalised form; never the user
    // information or the fragment.
    std::string ToString() const;
};

} // namespace vorel
