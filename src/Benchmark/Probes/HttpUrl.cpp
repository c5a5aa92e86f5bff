#include "Benchmark/Probes/HttpUrl.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vorel
{

namespace
{
// The pieces of a URI reference (RFC 3986 appendix B); a piece that is
// absent differs from one that is present and empty.
struct FUrlReferenceParts
{
    std::optional<std::string_view> Scheme;
    std::optional<std::string_view> Authority;
    std::string_view Path;
    std::optional<std::string_view> Query; // without "?"
    std::optional<std::string_view> Fragment;
};

FUrlReferenceParts SplitUrlReference(std::string_view Text)
{
    FUrlReferenceParts Parts;
    const size_t SchemeEnd = Text.find_first_of(":/?#");
    if (SchemeEnd != std::string_view::npos && SchemeEnd > 0 && Text[SchemeEnd] == ':' &&
        std::isalpha(static_cast<unsigned char>(Text[0])))
    {
        Parts.Scheme = Text.substr(0, SchemeEnd);
        Text.remove_prefix(SchemeEnd + 1);
    }
    if (Text.starts_with("//"))
    {
        Text.remove_prefix(2);
        const size_t End = std::min(Text.find_first_of("/?#"), Text.size());
        Parts.Authority = Text.substr(0, End);
        Text.remove_prefix(End);
    }
    if (const size_t Hash = Text.find('#'); Hash != std::string_view::npos)
    {
        Parts.Fragment = Text.substr(Hash + 1);
        Text = Text.substr(0, Hash);
    }
    if (const size_t Question = Text.find('?'); Question != std::string_view::npos)
    {
        Parts.Query = Text.substr(Question + 1);
        Text = Text.substr(0, Question);
    }
    Parts.Path = Text;
    return Parts;
}

// RFC 3986 section 5.2.4.
std::string RemoveUrlDotSegments(std::string_view Input)
{
    std::string Output;
    while (!Input.empty())
    {
        if (Input.starts_with("../")) Input.remove_prefix(3);
        else if (Input.starts_with("./")) Input.remove_prefix(2);
        else if (Input.starts_with("/./")) Input.remove_prefix(2);
        else if (Input == "/.") Input = "/";
        else if (Input.starts_with("/../") || Input == "/..")
        {
            Input = Input.size() == 3 ? std::string_view("/") : Input.substr(3);
            const size_t Slash = Output.rfind('/');
            Output.resize(Slash == std::string::npos ? 0 : Slash);
        }
        else if (Input == "." || Input == "..") Input = {};
        else
        {
            const size_t Next = Input.find('/', 1);
            const size_t Length = Next == std::string_view::npos ? Input.size() : Next;
            Output.append(Input.substr(0, Length));
            Input.remove_prefix(Length);
        }
    }
    return Output;
}

bool IsUrlTextClean(std::string_view Text)
{
    return std::none_of(Text.begin(), Text.end(), [](char C) {
        const auto Byte = static_cast<unsigned char>(C);
        return Byte <= 0x20 || Byte == 0x7f || C == '\\' || C == '"' || C == '<' || C == '>';
    });
}

std::string LowerUrlText(std::string_view Text)
{
    std::string Lower(Text);
    for (char& C : Lower) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Lower;
}
} // namespace

bool FHttpUrl::operator==(const FHttpUrl& Other) const
{
    return Scheme == Other.Scheme && Host == Other.Host && Port == Other.Port && Path == Other.Path &&
           Query == Other.Query;
}

std::optional<FHttpUrl> FHttpUrl::Parse(std::string_view Text)
{
    if (Text.empty() || !IsUrlTextClean(Text)) return std::nullopt;
    const FUrlReferenceParts Parts = SplitUrlReference(Text);
    if (!Parts.Scheme || !Parts.Authority) return std::nullopt;
    FHttpUrl Url;
    Url.Scheme = LowerUrlText(*Parts.Scheme);
    if (Url.Scheme != "http" && Url.Scheme != "https") return std::nullopt;

    std::string_view Authority = *Parts.Authority;
    if (const size_t At = Authority.rfind('@'); At != std::string_view::npos)
    {
        Url.UserInfo = Authority.substr(0, At);
        Authority.remove_prefix(At + 1);
    }
    std::string_view PortText;
    if (Authority.starts_with('['))
    {
        const size_t Close = Authority.find(']');
        if (Close == std::string_view::npos) return std::nullopt;
        const std::string Literal(Authority.substr(1, Close - 1));
        in6_addr Address{};
        if (inet_pton(AF_INET6, Literal.c_str(), &Address) != 1) return std::nullopt;
        Url.Host = LowerUrlText(Literal);
        const std::string_view After = Authority.substr(Close + 1);
        if (!After.empty() && !After.starts_with(':')) return std::nullopt;
        if (!After.empty()) PortText = After.substr(1);
    }
    else
    {
        const size_t Colon = Authority.find(':');
        Url.Host = LowerUrlText(Authority.substr(0, Colon));
        if (Colon != std::string_view::npos) PortText = Authority.substr(Colon + 1);
        if (Url.Host.find_first_of("[]@") != std::string::npos) return std::nullopt;
    }
    if (Url.Host.empty()) return std::nullopt;
    Url.Port = Url.DefaultPort();
    if (!PortText.empty())
    {
        uint32_t Port = 0;
        const auto [End, Error] = std::from_chars(PortText.data(), PortText.data() + PortText.size(), Port);
        if (Error != std::errc() || End != PortText.data() + PortText.size() || Port > 65535) return std::nullopt;
        Url.Port = static_cast<uint16_t>(Port);
    }
    Url.Path = Parts.Path.empty() ? std::string("/") : RemoveUrlDotSegments(Parts.Path);
    if (Url.Path.empty() || Url.Path[0] != '/') Url.Path.insert(0, "/");
    if (Parts.Query) Url.Query = "?" + std::string(*Parts.Query);
    if (Parts.Fragment) Url.Fragment = *Parts.Fragment;
    return Url;
}

std::optional<FHttpUrl> FHttpUrl::Resolve(std::string_view Reference) const
{
    if (!IsUrlTextClean(Reference)) return std::nullopt;
    const FUrlReferenceParts Parts = SplitUrlReference(Reference);
    if (Parts.Scheme) return Parse(Reference);
    if (Parts.Authority) return Parse(Scheme + ":" + std::string(Reference));

    FHttpUrl Result = *this;
    Result.Fragment = Parts.Fragment ? std::string(*Parts.Fragment) : std::string();
    if (Parts.Path.empty())
    {
        if (Parts.Query) Result.Query = "?" + std::string(*Parts.Query);
        return Result;
    }
    Result.Query = Parts.Query ? "?" + std::string(*Parts.Query) : std::string();
    if (Parts.Path.starts_with('/'))
    {
        Result.Path = RemoveUrlDotSegments(Parts.Path);
    }
    else
    {
        // Merge: the base path up to its last "/", then the reference.
        const size_t Slash = Path.rfind('/');
        const std::string Merged =
            (Slash == std::string::npos ? std::string("/") : Path.substr(0, Slash + 1)) + std::string(Parts.Path);
        Result.Path = RemoveUrlDotSegments(Merged);
    }
    if (Result.Path.empty() || Result.Path[0] != '/') Result.Path.insert(0, "/");
    return Result;
}

std::string FHttpUrl::Authority() const
{
    std::string Text = IsIpv6Literal() ? "[" + Host + "]" : Host;
    if (Port != DefaultPort()) Text += ":" + std::to_string(Port);
    return Text;
}

std::string FHttpUrl::ToString() const { return Scheme + "://" + Authority() + Path + Query; }

} // namespace vorel
