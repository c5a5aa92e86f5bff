#include "Benchmark/Probes/HttpBench.h"

#include "Benchmark/OperationCanceled.h"
#include "Benchmark/Probes/Ramp.h"
#include "Benchmark/Probes/ServerStats.h"
#include "Benchmark/Probes/XmppBench.h"
#include "Benchmark/Report.h"

#include <arpa/inet.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <fmt/format.h>
#include <malloc.h>
#include <netdb.h>
#include <openssl/evp.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>

namespace vorel
{

namespace
{
bool IsCredentialHexText(std::string_view Text)
{
    return std::all_of(Text.begin(), Text.end(), [](char C) { return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f'); });
}

bool IsClientCredentialForm(std::string_view Text)
{
    return Text.size() == 65 && Text[32] == ':' && IsCredentialHexText(Text.substr(0, 32)) && IsCredentialHexText(Text.substr(33));
}

std::string ReplaceAccountId(std::string_view Template, std::string_view AccountId)
{
    std::string Path;
    constexpr std::string_view Marker = "{id}";
    while (true)
    {
        const size_t At = Template.find(Marker);
        Path.append(Template.substr(0, At));
        if (At == std::string_view::npos) return Path;
        Path.append(AccountId);
        Template.remove_prefix(At + Marker.size());
    }
}

// Every address a name resolves to, in the resolver's order; nullopt when the
// look-up fails.
struct FHttpHostAddress
{
    int Family = 0;
    std::array<unsigned char, 16> Bytes{};
    uint32_t Scope = 0;
    bool operator==(const FHttpHostAddress&) const = default;
};

std::optional<std::vector<FHttpHostAddress>> ResolveHttpHostAddresses(const std::string& Host)
{
    addrinfo Hints{};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_STREAM;
    addrinfo* List = nullptr;
    if (getaddrinfo(Host.c_str(), nullptr, &Hints, &List) != 0 || !List) return std::nullopt;
    std::vector<FHttpHostAddress> Addresses;
    for (const addrinfo* Each = List; Each; Each = Each->ai_next)
    {
        FHttpHostAddress Address;
        Address.Family = Each->ai_family;
        if (Each->ai_family == AF_INET)
        {
            const auto* V4 = reinterpret_cast<const sockaddr_in*>(Each->ai_addr);
            std::memcpy(Address.Bytes.data(), &V4->sin_addr, 4);
        }
        else if (Each->ai_family == AF_INET6)
        {
            const auto* V6 = reinterpret_cast<const sockaddr_in6*>(Each->ai_addr);
            std::memcpy(Address.Bytes.data(), &V6->sin6_addr, 16);
            Address.Scope = V6->sin6_scope_id;
        }
        else
        {
            continue;
        }
        Addresses.push_back(Address);
    }
    freeaddrinfo(List);
    return Addresses;
}

std::optional<FHttpHostAddress> HttpHostAddressLiteral(const std::string& Host)
{
    FHttpHostAddress Address;
    if (inet_pton(AF_INET, Host.c_str(), Address.Bytes.data()) == 1)
    {
        Address.Family = AF_INET;
        return Address;
    }
    if (inet_pton(AF_INET6, Host.c_str(), Address.Bytes.data()) == 1)
    {
        Address.Family = AF_INET6;
        return Address;
    }
    return std::nullopt;
}
} // namespace

std::string HttpBench::Settings::ToString() const
{
    // A present key, empty or not, is one fixed mask; an absent one nothing.
    return fmt::format("Settings {{ Server = {}, AdminKey = {}, XmppMax = {}, StepDuration = {}, "
                       "MaxConcurrency = {}, Quick = {} }}",
                       Server.ToString(), AdminKey ? "***" : "", XmppMax, RecordText::TimeSpan(StepDuration),
                       MaxConcurrency, RecordText::Bool(Quick));
}

const std::array<HttpBench::LoginRow, 14>& HttpBench::LoginSequence()
{
    static constexpr std::array<LoginRow, 14> Rows = {{
        {"GET", "/account/api/oauth/verify"},
        {"GET", "/account/api/public/account/{id}"},
        {"GET", "/kelvoran/api/v2/versioncheck/Windows"},
        {"GET", "/lumvex/api/service/bulk/status"},
        {"GET", "/kelvoran/api/calendar/v1/timeline"},
        {"GET", "/content/api/pages/kelvoran-game"},
        {"GET", "/kelvoran/api/cloudstorage/system"},
        {"GET", "/kelvoran/api/cloudstorage/user/{id}"},
        {"POST", "/kelvoran/api/game/v2/profile/{id}/client/QueryProfile?profileId=common_core&rvn=-1"},
        {"POST", "/kelvoran/api/game/v2/profile/{id}/client/QueryProfile?profileId=orvane&rvn=-1"},
        {"GET", "/kelvoran/api/storefront/v2/catalog"},
        {"GET", "/kelvoran/api/game/v2/enabled_features"},
        {"GET", "/friends/api/v1/{id}/summary"},
        {"GET", "/kelvoran/api/receipts/v1/account/{id}/receipts"},
    }};
    return Rows;
}

std::string HttpBench::ClientAuthorizationOf(std::string_view Credential)
{
    std::string Encoded(4 * ((Credential.size() + 2) / 3) + 1, '\0');
    const int Length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(Encoded.data()),
                                       reinterpret_cast<const unsigned char*>(Credential.data()),
                                       static_cast<int>(Credential.size()));
    Encoded.resize(static_cast<size_t>(Length));
    return "basic " + Encoded;
}

const std::string& HttpBench::ClientAuthorization()
{
    struct FMadeOnce
    {
        std::string Value;
        bool bMalformed = false;
    };
    // Built once, also when two workers reach it together (a function-local
    // static), and only read afterwards.
    static const FMadeOnce Made = [] {
        const char* Setting = std::getenv(std::string(CredentialSetting).c_str());
        const std::string_view Credential =
            Setting && *Setting ? std::string_view(Setting) : DefaultClientCredential;
        if (!IsClientCredentialForm(Credential)) return FMadeOnce{{}, true};
        return FMadeOnce{ClientAuthorizationOf(Credential), false};
    }();
    if (Made.bMalformed)
        throw std::invalid_argument(fmt::format("{} must be a client id and a client secret of 32 lower-case "
                                                "hexadecimal digits each, joined by ':'",
                                                CredentialSetting));
    return Made.Value;
}

std::unique_ptr<FHttpClient> HttpBench::NewClient(const FHttpUrl& Server)
{
    // The load test's one pool: its ramp workers run on the client's threads,
    // about as many as cores, each beside the connections it sends on.
    FHttpClientOptions Options;
    Options.IoThreads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    return NewClient(Server, Options);
}

std::unique_ptr<FHttpClient> HttpBench::NewClient(const FHttpUrl& Server, const FHttpClientOptions& Options)
{
    return std::make_unique<FHttpClient>(Server, Options);
}

FHttpContent HttpBench::Json(std::string_view Text)
{
    return FHttpContent{std::string(Text), "application/json; charset=utf-8"};
}

FHttpContent HttpBench::Form(const std::vector<std::pair<std::string, std::string>>& Pairs)
{
    const auto Encode = [](std::string& Out, std::string_view Text) {
        for (const char C : Text)
        {
            const auto Byte = static_cast<unsigned char>(C);
            if (std::isalnum(Byte) || C == '-' || C == '.' || C == '_' || C == '~') Out += C;
            else if (C == ' ') Out += '+';
            else Out += fmt::format("%{:02X}", Byte);
        }
    };
    std::string Body;
    for (const auto& [Name, Value] : Pairs)
    {
        if (!Body.empty()) Body += '&';
        Encode(Body, Name);
        Body += '=';
        Encode(Body, Value);
    }
    return FHttpContent{std::move(Body), "application/x-www-form-urlencoded"};
}

FHttpContent HttpBench::PasswordGrant(std::string_view Name, std::string_view Password)
{
    return Form({{"grant_type", "password"}, {"username", std::string(Name)}, {"password", std::string(Password)}});
}

FHttpContent HttpBench::AccountCreation(std::string_view Name, std::string_view Password)
{
    rapidjson::StringBuffer Text;
    rapidjson::Writer<rapidjson::StringBuffer> Writer(Text);
    Writer.StartObject();
    Writer.Key("username");
    Writer.String(Name.data(), static_cast<rapidjson::SizeType>(Name.size()));
    Writer.Key("password");
    Writer.String(Password.data(), static_cast<rapidjson::SizeType>(Password.size()));
    Writer.EndObject();
    return Json(std::string_view(Text.GetString(), Text.GetSize()));
}

std::string HttpBench::BearerAuthorization(const BenchAccounts::Account& Account) { return "bearer " + Account.Token; }

namespace
{
FHttpRequest HttpBenchRequest(std::string_view Method, std::string Path, std::optional<FHttpContent> Content,
                              std::optional<std::string> Authorization, bool bGzip)
{
    FHttpRequest Request;
    Request.Method = std::string(Method);
    Request.Path = std::move(Path);
    Request.Content = std::move(Content);
    if (Authorization) Request.Headers.emplace_back("Authorization", std::move(*Authorization));
    if (bGzip) Request.Headers.emplace_back("Accept-Encoding", "gzip");
    return Request;
}

Outcome HttpBenchOutcome(const FHttpCounted& Answer)
{
    if (Answer.Status >= 200 && Answer.Status <= 299) return Outcome{true, Answer.BodyBytes, std::nullopt};
    return Outcome{false, Answer.BodyBytes, "HTTP " + std::to_string(Answer.Status)};
}
} // namespace

Outcome HttpBench::Send(FHttpClient& Client, std::string_view Method, std::string Path,
                        std::optional<FHttpContent> Content, std::optional<std::string> Authorization, bool bGzip,
                        std::stop_token Cancel)
{
    const FHttpRequest Request =
        HttpBenchRequest(Method, std::move(Path), std::move(Content), std::move(Authorization), bGzip);
    return HttpBenchOutcome(Client.Send(Request, std::move(Cancel)));
}

boost::asio::awaitable<Outcome> HttpBench::SendAsync(FHttpClient& Client, std::string_view Method, std::string Path,
                                                     std::optional<FHttpContent> Content,
                                                     std::optional<std::string> Authorization, bool bGzip,
                                                     std::stop_token Cancel)
{
    // The coroutine is made apart from its co_await: g++ 12 destroys the
    // by-value arguments of a coroutine called inside a co_await twice.
    auto Exchange = Client.SendAsync(
        HttpBenchRequest(Method, std::move(Path), std::move(Content), std::move(Authorization), bGzip), std::move(Cancel));
    co_return HttpBenchOutcome(co_await std::move(Exchange));
}

boost::asio::awaitable<Outcome> HttpBench::RunLoginSequenceAsync(FHttpClient& Client, const BenchAccounts::Account& Account,
                                                                 std::stop_token Cancel)
{
    int64_t Total = 0;
    const std::string Authorization = BearerAuthorization(Account);
    for (const LoginRow& Row : LoginSequence())
    {
        const bool bPost = Row.Method == "POST";
        auto Request = SendAsync(Client, bPost ? "POST" : "GET", ReplaceAccountId(Row.Path, Account.AccountId),
                                 bPost ? std::optional<FHttpContent>(Json("{}")) : std::nullopt, Authorization, true,
                                 Cancel);
        const Outcome Answer = co_await std::move(Request);
        if (!Answer.Ok)
            co_return Outcome{false, Total, fmt::format("{} {}: {}", Row.Method, Row.Path, Answer.Error.value_or("failed"))};
        Total += Answer.Bytes;
    }
    co_return Outcome{true, Total, std::nullopt};
}

Outcome HttpBench::RunLoginSequence(FHttpClient& Client, const BenchAccounts::Account& Account, std::stop_token Cancel)
{
    return boost::asio::co_spawn(Client.Executor(0), RunLoginSequenceAsync(Client, Account, std::move(Cancel)),
                                 boost::asio::use_future)
        .get();
}

std::string HttpBench::FullProfilePath(const BenchAccounts::Account& Account)
{
    return std::string(HttpBench::ProfilePathPrefix) + Account.AccountId + "/client/QueryProfile?profileId=orvane&rvn=-1";
}

std::string HttpBench::UnchangedProfilePath(const BenchAccounts::Account& Account)
{
    return std::string(HttpBench::ProfilePathPrefix) + Account.AccountId +
           "/client/QueryProfile?profileId=orvane&rvn=" + std::to_string(Account.OrvaneRevision);
}

void HttpBench::ProfileSize(Report::Section& Section, FHttpClient& Client, const BenchAccounts::Account& Account,
                            std::stop_token Cancel)
{
    const std::string Path = FullProfilePath(Account);
    const Outcome Plain = Send(Client, "POST", Path, Json("{}"), BearerAuthorization(Account), false, Cancel);
    const Outcome Gzip = Send(Client, "POST", Path, Json("{}"), BearerAuthorization(Account), true, Cancel);
    if (Plain.Ok && Gzip.Ok)
    {
        Section.Add("orvaneProfileSize", static_cast<double>(Plain.Bytes) * (1.0 / 1024), "KiB");
        Section.Add("orvaneProfileGzip", static_cast<double>(Gzip.Bytes) * (1.0 / 1024), "KiB");
        return;
    }
    Section.Note("QueryProfile failed for a benchmark account; the profile tests below will show errors.");
}

bool HttpBench::IsLoopbackHost(std::string_view Host)
{
    std::string Lower(Host);
    for (char& C : Lower) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    if (Lower.starts_with('[') && Lower.ends_with(']')) Lower = Lower.substr(1, Lower.size() - 2);
    if (Lower == "localhost" || Lower == "loopback") return true;
    const std::optional<FHttpHostAddress> Literal = HttpHostAddressLiteral(Lower);
    if (!Literal) return false;
    if (Literal->Family == AF_INET) return Literal->Bytes[0] == 127;
    static constexpr std::array<unsigned char, 16> V6Loopback = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr std::array<unsigned char, 16> V4Compatible = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1};
    static constexpr std::array<unsigned char, 16> V4Mapped = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1};
    return Literal->Bytes == V6Loopback || Literal->Bytes == V4Compatible || Literal->Bytes == V4Mapped;
}

bool HttpBench::IsLocal(const FHttpUrl& Server)
{
    if (IsLoopbackHost(Server.Host)) return true;
    char Name[256] = {};
    if (gethostname(Name, sizeof(Name) - 1) != 0 || Name[0] == '\0') return false;
    const std::optional<std::vector<FHttpHostAddress>> Own = ResolveHttpHostAddresses(Name);
    if (!Own) return false;
    std::vector<FHttpHostAddress> Theirs;
    if (const std::optional<FHttpHostAddress> Literal = HttpHostAddressLiteral(Server.Host))
    {
        // The unspecified address names no machine.
        if (std::all_of(Literal->Bytes.begin(), Literal->Bytes.end(), [](unsigned char B) { return B == 0; }))
            return false;
        Theirs.push_back(*Literal);
    }
    else if (const std::optional<std::vector<FHttpHostAddress>> Resolved = ResolveHttpHostAddresses(Server.Host))
    {
        Theirs = *Resolved;
    }
    else
    {
        return false;
    }
    for (const FHttpHostAddress& Address : Theirs)
        if (std::find(Own->begin(), Own->end(), Address) != Own->end()) return true;
    return false;
}

std::optional<std::string> HttpBench::CleartextWarning(const FHttpUrl& Server, bool bSameMachine)
{
    if (Server.IsHttps() || bSameMachine) return std::nullopt;
    return "The server is reached over plain http on another machine: the admin key, the accounts' password and "
           "their tokens cross the network in clear. Use https for a back end elsewhere.";
}

std::string HttpBench::FailureText(const std::exception& Failure)
{
    if (dynamic_cast<const std::bad_alloc*>(&Failure) != nullptr)
        return std::string("out of memory (") + Failure.what() + "): the machine, or a limit on this process's memory "
               "or address space, had no more to give";
    if (const auto* Request = dynamic_cast<const FHttpRequestException*>(&Failure); Request && !Request->Cause().empty())
        return Request->Cause();
    if (const auto* Io = dynamic_cast<const FHttpIoException*>(&Failure); Io && !Io->Cause().empty())
        return Io->Cause();
    return Failure.what();
}

std::string HttpBench::ProblemText(std::string_view Body)
{
    std::string Text;
    size_t Chars = 0;
    size_t At = 0;
    while (At < Body.size() && Chars < MaxProblemChars)
    {
        const auto Byte = static_cast<unsigned char>(Body[At]);
        // Whole UTF-8 sequences only, so a cut never splits a character.
        size_t Length = Byte < 0x80 ? 1 : (Byte >> 5) == 0x6 ? 2 : (Byte >> 4) == 0xe ? 3 : (Byte >> 3) == 0x1e ? 4 : 1;
        if (At + Length > Body.size()) Length = Body.size() - At;
        if (Length == 1) Text += (Byte < 0x20 || Byte == 0x7f || Byte >= 0x80) ? ' ' : Body[At];
        else Text.append(Body.substr(At, Length));
        At += Length;
        ++Chars;
    }
    if (At < Body.size()) Text += "...";
    return Text;
}

size_t HttpBench::PasswordLoginAccount(int32_t Worker, int64_t Call, size_t Accounts)
{
    const int64_t Spread = static_cast<int64_t>(static_cast<int32_t>(7919 * Worker));
    return static_cast<size_t>((Call + Spread) % static_cast<int64_t>(Accounts));
}

size_t HttpBench::ProfileAccount(int32_t Worker, int64_t Call, size_t Accounts)
{
    return static_cast<size_t>((static_cast<int64_t>(Worker) + Call) % static_cast<int64_t>(Accounts));
}

std::vector<HttpBench::RequestKind> HttpBench::RequestKinds(const LoadContext& Context)
{
    const LoadContext* Shared = &Context;
    FHttpClient& Pool = *Context.Client;
    // Each a coroutine on the client's threads; a call builds its request
    // afresh and returns the outcome unchanged, its failures passing.
    const auto Kind = [&Pool](FRequestOperation::FAsync Operation) {
        return FRequestOperation::Async(Pool, std::move(Operation));
    };
    std::vector<RequestKind> Kinds;
    Kinds.push_back({"staticPage", "GET / (the landing page, a static file)", 2147483647,
                     Kind([Shared](int32_t, int64_t, std::stop_token Cancel) {
                         return SendAsync(*Shared->Client, "GET", std::string(LandingPath), std::nullopt, std::nullopt,
                                          false, std::move(Cancel));
                     })});
    Kinds.push_back({"lightApi", "GET version check (no account, no database)", 2147483647,
                     Kind([Shared](int32_t, int64_t, std::stop_token Cancel) {
                         return SendAsync(*Shared->Client, "GET", std::string(VersionCheckPath), std::nullopt,
                                          std::nullopt, false, std::move(Cancel));
                     })});
    Kinds.push_back({"passwordLogin", "POST oauth/token, password grant (PBKDF2)", 64,
                     Kind([Shared](int32_t W, int64_t N, std::stop_token Cancel) {
                         const BenchAccounts::Account& Account =
                             Shared->Accounts[PasswordLoginAccount(W, N, Shared->Accounts.size())];
                         const std::string& Password = Shared->Preparation->Password;
                         return SendAsync(*Shared->Client, "POST", std::string(TokenPath),
                                          PasswordGrant(Account.Name, Password), ClientAuthorization(), false,
                                          std::move(Cancel));
                     })});
    Kinds.push_back({"queryProfileFull", "POST QueryProfile orvane, whole profile (gzip)", 2147483647,
                     Kind([Shared](int32_t W, int64_t N, std::stop_token Cancel) {
                         const BenchAccounts::Account& Account =
                             Shared->Accounts[ProfileAccount(W, N, Shared->Accounts.size())];
                         return SendAsync(*Shared->Client, "POST", FullProfilePath(Account), Json("{}"),
                                          BearerAuthorization(Account), true, std::move(Cancel));
                     })});
    Kinds.push_back({"queryProfileUnchanged", "POST QueryProfile orvane, client already up to date", 2147483647,
                     Kind([Shared](int32_t W, int64_t N, std::stop_token Cancel) {
                         const BenchAccounts::Account& Account =
                             Shared->Accounts[ProfileAccount(W, N, Shared->Accounts.size())];
                         return SendAsync(*Shared->Client, "POST", UnchangedProfilePath(Account), Json("{}"),
                                          BearerAuthorization(Account), true, std::move(Cancel));
                     })});
    Kinds.push_back({"loginSequence",
                     fmt::format("a game client's sign-in: {} requests after the token (row = logins/s)",
                                 LoginSequence().size()),
                     2147483647, Kind([Shared](int32_t W, int64_t N, std::stop_token Cancel) {
                         const BenchAccounts::Account& Account =
                             Shared->Accounts[ProfileAccount(W, N, Shared->Accounts.size())];
                         return RunLoginSequenceAsync(*Shared->Client, Account, std::move(Cancel));
                     })});
    return Kinds;
}

namespace
{
// A failure that is not a cancellation (a broken answer, a transport failure
// outside a ramp's counted kinds) ends only the part that met it, so the run
// and `all` still write everything measured; cancellations pass.
template <typename FPart>
bool HttpRunPart(Report::Section& Section, const std::string& What, FPart&& Part)
{
    try
    {
        Part();
        return true;
    }
    catch (const FOperationCanceled&)
    {
        throw;
    }
    catch (const std::exception& Failure)
    {
        Section.Note(What + " stopped by an error: " + HttpBench::FailureText(Failure));
        return false;
    }
}

std::optional<ServerStats::Snapshot> HttpReadStats(Report::Section& Section, const ServerStats::BackEnd& Stats,
                                                   std::stop_token Cancel)
{
    std::optional<ServerStats::Snapshot> Reading;
    HttpRunPart(Section, "Reading the server's process stats", [&] { Reading = ServerStats::ReadAsync(Stats, Cancel); });
    return Reading;
}
} // namespace

void HttpBench::RunAsync(Report& Target, const Settings& Options, std::stop_token Cancel)
{
    // Every thread that allocates gets a malloc arena of its own, and each
    // arena reserves 64 MiB of address space at once: the load test's
    // threads, which mostly wait on sockets, reserved some GiB to use a few
    // MiB, past the address-space limit (ulimit -v) some shared hosts set.
    // Waiting threads gain nothing from arenas of their own.
    mallopt(M_ARENA_MAX, MallocArenas);
    // A malformed client credential fails here, before anything is sent.
    (void)ClientAuthorization();
    Report::Section& Section = Target.Begin("http", "Vorel.Server.Http capacity");
    Section.Add("server", Options.Server.ToString());

    const std::unique_ptr<FHttpClient> Client = NewClient(Options.Server);
    const ServerStats::BackEnd Stats{Client.get(), Options.AdminKey};

    {
        FHttpRequest Check;
        Check.Path = std::string(VersionCheckPath);
        FHttpWhole Answer;
        try
        {
            Answer = Client->Fetch(Check, Cancel, 64 << 10);
        }
        catch (const FHttpRequestException& Failure)
        {
            Section.Note("Could not reach " + Options.Server.ToString() + ": " + Failure.what());
            return;
        }
        catch (const FHttpIoException& Failure)
        {
            Section.Note("Could not reach " + Options.Server.ToString() + ": " + Failure.what());
            return;
        }
        catch (const FHttpTimeoutException& Failure)
        {
            // A back end that stalls is unreachable for the load test, not an
            // interruption of the run: the note says which limit ran out.
            Section.Note("Could not reach " + Options.Server.ToString() + ": " + Failure.what());
            return;
        }
        if (Answer.Status < 200 || Answer.Status > 299)
        {
            Section.Note(fmt::format("The server answered {} to a version check - is this Vorel.Server.Http?", Answer.Status));
            return;
        }
    }

    const bool bSameMachine = IsLocal(Options.Server);
    Section.Add("sameMachine", bSameMachine);
    if (bSameMachine) Section.Note("Server and load generator share this machine's CPU, so every figure is a floor.");

    const std::optional<ServerStats::Snapshot> Start = HttpReadStats(Section, Stats, Cancel);
    if (Options.AdminKey && !Start)
        Section.Note("The admin key was not accepted (or the server is too old to report process stats) - server CPU "
                     "and memory are not measured.");
    if (Start)
    {
        Section.Add("serverWorkingSetAtStart", Start->WorkingSetMiB, "MiB");
        Section.Add("serverProcessors", Start->Processors);
    }

    const Ramp::Context Ramped{&Section, Stats, Options};
    LoadContext Load;
    Load.Client = Client.get();
    const std::vector<RequestKind> Kinds = RequestKinds(Load);
    auto RunKind = [&](size_t Index) {
        const RequestKind& Kind = Kinds[Index];
        HttpRunPart(Section, "The " + Kind.Key + " ramp",
                    [&] { Ramp::RunAsync(Ramped, Kind.Key, Kind.Title, Kind.Operation, Cancel, Kind.Ceiling); });
    };
    RunKind(0); // staticPage
    RunKind(1); // lightApi

    if (!Options.AdminKey || !Start)
    {
        Section.Note("Pass --admin-key (or set VOREL_ADMIN_KEY) to also measure sign-in, profiles, the login sequence "
                     "and XMPP.");
        return;
    }

    const int32_t Count = std::max(Options.XmppMax, 64);
    Report::WriteLine(fmt::format("  preparing {} benchmark accounts (vbench0001...) ...", Count));
    if (!HttpRunPart(Section, "Preparing the benchmark accounts", [&] {
            Load.Preparation = BenchAccounts::PrepareAsync(*Client, *Options.AdminKey, Count, Cancel);
        }))
        return;
    Section.Add("benchAccounts", static_cast<int32_t>(Load.Preparation->Ready.size()));
    for (const std::string& Problem : Load.Preparation->Problems) Section.Note(Problem);
    if (Load.Preparation->Ready.empty()) return;
    Load.Accounts = Load.Preparation->Ready;

    RunKind(2); // passwordLogin
    HttpRunPart(Section, "Measuring the profile size", [&] { ProfileSize(Section, *Client, Load.Accounts.front(), Cancel); });
    RunKind(3); // queryProfileFull
    RunKind(4); // queryProfileUnchanged
    RunKind(5); // loginSequence
    Section.Note("A step is kept while errors stay under 1% and the 99th percentile under 1 s; the ramp stops when two "
                 "steps in a row add under 10% throughput.");

    HttpRunPart(Section, "The XMPP ramp", [&] { XmppBench::RunAsync(Target, Stats, Options, Load.Accounts, Cancel); });

    const std::optional<ServerStats::Snapshot> End = HttpReadStats(Section, Stats, Cancel);
    if (!End) return;
    Report::Section& After = Target.Begin("httpEnd", "Vorel.Server.Http after the run");
    After.Add("serverWorkingSet", End->WorkingSetMiB, "MiB");
    After.Add("serverGcHeap", End->GcHeapMiB, "MiB");
    After.Note("Access tokens are never removed from the server's memory (Global.AuthTokens / ClientTokens), so every "
               "sign-in - including this run's - stays there until Http restarts.");
}

} // namespace vorel
