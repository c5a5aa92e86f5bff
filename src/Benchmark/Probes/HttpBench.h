#pragma once

#include "Benchmark/Probes/BenchAccounts.h"
#include "Benchmark/Probes/HttpClient.h"
#include "Benchmark/Probes/HttpUrl.h"
#include "Benchmark/Probes/Outcome.h"
#include "Benchmark/Probes/RequestOperation.h"
#include "Benchmark/RecordText.h"
#include "Benchmark/Report.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

// The load test of a running HTTP back end of the suite.
class HttpBench
{
public:
    struct Settings
    {
        FHttpUrl Server;
        std::optional<std::string> AdminKey; // a secret: never in the text form
        int32_t XmppMax = 1000;
        FTimeSpan StepDuration{8};
        int32_t MaxConcurrency = 1024;
        bool Quick = false;

        bool operator==(const Settings&) const = default;
        std::string ToString() const;
    };

    // The back end's routes as the load test calls them. Paths begin with
    // "/", so they replace any path of the server address.
    // The malloc arenas the load test's threads share (see RunAsync).
    static constexpr int MallocArenas = 4;
    static constexpr std::string_view LandingPath = "/";
    static constexpr std::string_view VersionCheckPath = "/kelvoran/api/v2/versioncheck/Windows";
    static constexpr std::string_view TokenPath = "/account/api/oauth/token";
    static constexpr std::string_view ProfilePathPrefix = "/kelvoran/api/game/v2/profile/";
    static constexpr std::string_view AdminOverviewPath = "/admin/api/overview";
    static constexpr std::string_view AdminUsersPath = "/admin/api/users";
    static constexpr std::string_view AdminKeyHeader = "X-Vorel-Admin-Key";

    // One row of a game client's requests after it holds its token.
    struct LoginRow
    {
        std::string_view Method;
        std::string_view Path; // "{id}" stands for the account id
    };
    static const std::array<LoginRow, 14>& LoginSequence();

    // The client credential of the token requests: a setting, read once from
    // VOREL_CLIENT_CREDENTIAL ("<32 hex>:<32 hex>"), with this default.
    static constexpr std::string_view CredentialSetting = "VOREL_CLIENT_CREDENTIAL";
    static constexpr std::string_view DefaultClientCredential =
        "c7e2a9d4f1b8e3a6d9c2f5b8e1a4d7c0:9e6b3f0c7a4d1e8b5f2c9a6d3e0b7f4c";
    // "basic " and the Base64 of the credential.
    static std::string ClientAuthorizationOf(std::string_view Credential);
    // The authorization of the configured credential, made once. Throws
    // std::invalid_argument (without echoing the value) when the setting is
    // not of the credential's form.
    static const std::string& ClientAuthorization();

    // The run's one client on the server address, with the load test's limits.
    static std::unique_ptr<FHttpClient> NewClient(const FHttpUrl& Server);
    static std::unique_ptr<FHttpClient> NewClient(const FHttpUrl& Server, const FHttpClientOptions& Options);

    // "application/json; charset=utf-8".
    static FHttpContent Json(std::string_view Text);
    // "application/x-www-form-urlencoded": pairs in order, percent-encoded,
    // a blank as "+".
    static FHttpContent Form(const std::vector<std::pair<std::string, std::string>>& Pairs);

    // Sends one request and counts its answer's body. A status outside 200 to
    // 299 is an outcome ("HTTP 404"), never a failure; a request that got no
    // whole answer throws what the client threw.
    static Outcome Send(FHttpClient& Client, std::string_view Method, std::string Path,
                        std::optional<FHttpContent> Content, std::optional<std::string> Authorization, bool bGzip,
                        std::stop_token Cancel);

    // The same as a coroutine: run on one of the client's threads, the whole
    // exchange stays there (FHttpClient::SendAsync). Method must outlive it.
    static boost::asio::awaitable<Outcome> SendAsync(FHttpClient& Client, std::string_view Method, std::string Path,
                                                     std::optional<FHttpContent> Content,
                                                     std::optional<std::string> Authorization, bool bGzip,
                                                     std::stop_token Cancel);

    // The 14 login rows for one account, in order, one request in flight;
    // stops at the first row that is not Ok. Failures of a row pass through.
    // The blocking form runs the coroutine on the client's threads and waits.
    static boost::asio::awaitable<Outcome> RunLoginSequenceAsync(FHttpClient& Client, const BenchAccounts::Account& Account,
                                                                 std::stop_token Cancel);
    static Outcome RunLoginSequence(FHttpClient& Client, const BenchAccounts::Account& Account, std::stop_token Cancel);

    // Sizes of the account's full profile, plain and gzip, into the section.
    static void ProfileSize(Report::Section& Section, FHttpClient& Client, const BenchAccounts::Account& Account,
                            std::stop_token Cancel);

    // The token request's form: the password grant of one account.
    static FHttpContent PasswordGrant(std::string_view Name, std::string_view Password);
    // The account-creation body: {"username":...,"password":...}, no blanks.
    static FHttpContent AccountCreation(std::string_view Name, std::string_view Password);
    // "bearer " and the account's token.
    static std::string BearerAuthorization(const BenchAccounts::Account& Account);

    // The profile query paths of an account.
    static std::string FullProfilePath(const BenchAccounts::Account& Account);
    static std::string UnchangedProfilePath(const BenchAccounts::Account& Account);

    // True when the server runs on this machine; never fails.
    static bool IsLocal(const FHttpUrl& Server);
    // The loopback names and addresses, answered without any look-up.
    static bool IsLoopbackHost(std::string_view Host);
    // The one warning for credentials that would cross the network in clear:
    // plain http to a server that is not on this machine.
    static std::optional<std::string> CleartextWarning(const FHttpUrl& Server, bool bSameMachine);

    // The text a failed request leaves in an outcome: the inner cause's
    // message when there is one, else the failure's own.
    static std::string FailureText(const std::exception& Failure);
    // An answer body fit for the console and the results file: at most
    // MaxProblemChars characters, controls as blanks.
    static constexpr size_t MaxProblemChars = 200;
    static std::string ProblemText(std::string_view Body);

    // What the request kinds share: written by the run before the first ramp
    // that reads a member, only read while ramps run.
    struct LoadContext
    {
        FHttpClient* Client = nullptr;
        std::optional<BenchAccounts::Result> Preparation;
        std::vector<BenchAccounts::Account> Accounts;
    };

    // One of the request kinds the run ramps. The operation may be called by
    // any number of workers at once.
    using FOperation = FRequestOperation;
    struct RequestKind
    {
        std::string Key;
        std::string Title;
        int32_t Ceiling = 0;
        FOperation Operation;
    };
    // The six kinds in ramp order, bound to the context (which must outlive
    // them): coroutines on the threads of the context's client.
    static std::vector<RequestKind> RequestKinds(const LoadContext& Context);
    // The account indexes of the kinds.
    static size_t PasswordLoginAccount(int32_t Worker, int64_t Call, size_t Accounts);
    static size_t ProfileAccount(int32_t Worker, int64_t Call, size_t Accounts);

    // Fills the section "http"; returns when the load test ends. A requested
    // cancellation ends it early with FOperationCanceled.
    static void RunAsync(Report& Target, const Settings& Options, std::stop_token Cancel);
};

} // namespace vorel
