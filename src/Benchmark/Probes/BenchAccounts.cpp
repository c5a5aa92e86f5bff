#include "Benchmark/Probes/BenchAccounts.h"

#include "Benchmark/OperationCanceled.h"
#include "Benchmark/Probes/HttpBench.h"
#include "Benchmark/Probes/HttpClient.h"
#include "Benchmark/Probes/ProbeJson.h"
#include "Benchmark/Probes/ServerStats.h"
#include "Benchmark/RecordText.h"
#include "Benchmark/Report.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <rapidjson/document.h>

#include <stdexcept>
#include <thread>

namespace vorel
{

namespace
{
// Both fixed for good: accounts stay on the back end with the password they
// were made with.
constexpr std::string_view AccountPasswordContext = "vorel-bench-acct";
constexpr std::string_view AccountPasswordPrefix = "vb-";
static_assert(AccountPasswordContext.size() == 16);

constexpr size_t AccountAnswerLimit = 16 << 20;

FHttpWhole AccountExchange(FHttpClient& Client, std::string Path, FHttpContent Content,
                           std::vector<std::pair<std::string, std::string>> Headers, std::stop_token Cancel)
{
    FHttpRequest Request;
    Request.Method = "POST";
    Request.Path = std::move(Path);
    Request.Content = std::move(Content);
    Request.Headers = std::move(Headers);
    FHttpWhole Answer = Client.Fetch(Request, Cancel, AccountAnswerLimit);
    if (Cancel.stop_requested()) throw FOperationCanceled();
    return Answer;
}

bool AccountIsSuccess(int32_t Status) { return Status >= 200 && Status <= 299; }

rapidjson::Document AccountAnswerObject(std::string_view Body, std::string_view What)
{
    rapidjson::Document Document;
    if (const std::optional<std::string> Why = ProbeJson::Parse(Body, Document))
        throw std::runtime_error(fmt::format("the {} answer is not JSON: {}", What, *Why));
    if (!Document.IsObject()) throw std::runtime_error(fmt::format("the {} answer is not a JSON object", What));
    return Document;
}

const FHttpWhole& AccountWholeAnswer(const FHttpWhole& Answer, std::string_view What)
{
    if (Answer.bTruncated) throw std::runtime_error(fmt::format("the {} answer is too large", What));
    return Answer;
}

std::string AccountText(const rapidjson::Value& Object, const char* Name, std::string_view Account)
{
    const auto Member = Object.FindMember(Name);
    if (Member == Object.MemberEnd() || !Member->value.IsString())
        throw std::runtime_error(fmt::format("the sign-in answer of {} has no \"{}\"", Account, Name));
    return std::string(Member->value.GetString(), Member->value.GetStringLength());
}

// Only the first refusal's text is kept; later ones do not read their body.
void AccountRecordProblem(BenchAccounts::PrepareState& State, std::string_view Verb, std::string_view Name,
                          const FHttpWhole& Answer)
{
    std::lock_guard Guard(State.ProblemLock);
    if (State.FirstProblem) return;
    State.FirstProblem = fmt::format("{} {}: {} {}", Verb, Name, Answer.Status, HttpBench::ProblemText(Answer.Body));
}
} // namespace

std::string BenchAccounts::Account::ToString() const
{
    return fmt::format("Account {{ Name = {}, AccountId = {}, OrvaneRevision = {} }}", Name, AccountId, OrvaneRevision);
}

std::string BenchAccounts::Result::ToString() const
{
    return "Result { Ready = List, Problems = List }";
}

std::string BenchAccounts::AccountName(int32_t Number) { return fmt::format("vbench{:04}", Number); }

std::string BenchAccounts::DerivePassword(std::string_view AdminKey)
{
    std::string Input(AccountPasswordContext);
    Input.append(AdminKey);
    unsigned char Digest[EVP_MAX_MD_SIZE];
    unsigned int Length = 0;
    if (EVP_Digest(Input.data(), Input.size(), Digest, &Length, EVP_sha256(), nullptr) != 1 || Length != 32)
        throw std::runtime_error("SHA-256 is not available");
    std::string Password(AccountPasswordPrefix);
    for (int I = 0; I < 12; ++I) Password += fmt::format("{:02x}", Digest[I]);
    return Password;
}

void BenchAccounts::PrepareOneAsync(PrepareState& State, int32_t Number, std::stop_token Cancel)
{
    const std::string Name = AccountName(Number);
    FHttpClient& Client = *State.Client;

    const FHttpWhole Creation =
        AccountExchange(Client, std::string(HttpBench::AdminUsersPath), HttpBench::AccountCreation(Name, State.Password),
                        {{std::string(HttpBench::AdminKeyHeader), State.AdminKey}}, Cancel);
    if (Creation.Status == 201)
        State.Created.fetch_add(1);
    else if (Creation.Status != 409)
    {
        State.NotCreated.fetch_add(1);
        AccountRecordProblem(State, "creating", Name, Creation);
        return;
    }

    const FHttpWhole SignIn =
        AccountExchange(Client, std::string(HttpBench::TokenPath), HttpBench::PasswordGrant(Name, State.Password),
                        {{"Authorization", HttpBench::ClientAuthorization()}}, Cancel);
    if (!AccountIsSuccess(SignIn.Status))
    {
        State.NotSignedIn.fetch_add(1);
        AccountRecordProblem(State, "signing in", Name, SignIn);
        return;
    }
    Account Ready = ReadSignIn(AccountWholeAnswer(SignIn, "sign-in").Body, Name);

    const FHttpWhole Profile =
        AccountExchange(Client, HttpBench::FullProfilePath(Ready), HttpBench::Json("{}"),
                        {{"Authorization", HttpBench::BearerAuthorization(Ready)}}, Cancel);
    if (AccountIsSuccess(Profile.Status))
        Ready.OrvaneRevision = ReadRevision(AccountWholeAnswer(Profile, "profile").Body, Name).value_or(0);
    State.Slots[static_cast<size_t>(Number - 1)] = std::move(Ready);
}

BenchAccounts::Account BenchAccounts::ReadSignIn(std::string_view Body, std::string_view Name)
{
    const rapidjson::Document Grant = AccountAnswerObject(Body, "sign-in");
    Account Ready;
    Ready.Name = std::string(Name);
    Ready.AccountId = AccountText(Grant, "account_id", Name);
    Ready.Token = AccountText(Grant, "access_token", Name);
    return Ready;
}

std::optional<int32_t> BenchAccounts::ReadRevision(std::string_view Body, std::string_view Name)
{
    const rapidjson::Document Answer = AccountAnswerObject(Body, "profile");
    const auto Revision = Answer.FindMember("profileRevision");
    if (Revision == Answer.MemberEnd()) return std::nullopt;
    // The same rule as the back end's process counts: a whole 32-bit number
    // or a format failure.
    if (!Revision->value.IsInt())
        throw FFormatException(fmt::format("the profile revision of {} is not a whole 32-bit number", Name));
    return Revision->value.GetInt();
}

BenchAccounts::Result BenchAccounts::PrepareAsync(FHttpClient& Client, const std::string& AdminKey, int32_t Count,
                                                  std::stop_token Cancel, int32_t InFlight)
{
    PrepareState State;
    State.AdminKey = AdminKey;
    State.Client = &Client;
    State.Password = DerivePassword(AdminKey);
    const int32_t Accounts = std::max(Count, 0);
    State.Slots.resize(static_cast<size_t>(Accounts));

    // Stops the accounts in flight when the run is cancelled or one failed.
    std::stop_source Stop;
    std::stop_callback Forward(Cancel, [&Stop] { Stop.request_stop(); });
    std::atomic<int32_t> Next{1};
    std::mutex FailureLock;
    std::exception_ptr Failure;
    {
        std::vector<std::jthread> Workers;
        const int32_t Threads = std::min(std::max(InFlight, 1), Accounts);
        for (int32_t I = 0; I < Threads; ++I)
            Workers.emplace_back([&] {
                while (!Stop.stop_requested())
                {
                    const int32_t Number = Next.fetch_add(1);
                    if (Number > Accounts) return;
                    try
                    {
                        PrepareOneAsync(State, Number, Stop.get_token());
                    }
                    catch (...)
                    {
                        std::lock_guard Guard(FailureLock);
                        // The first real failure wins over the cancellations it caused.
                        if (!Failure) Failure = std::current_exception();
                        Stop.request_stop();
                        return;
                    }
                }
            });
    }
    if (Cancel.stop_requested()) throw FOperationCanceled();
    if (Failure) std::rethrow_exception(Failure);

    Result Prepared;
    Prepared.Password = State.Password;
    if (State.Created > 0) Report::WriteLine(fmt::format("  created {} new benchmark accounts", State.Created.load()));
    const std::string First = State.FirstProblem.value_or("");
    if (State.NotCreated > 0)
        Prepared.Problems.push_back(
            fmt::format("{} benchmark accounts could not be created - first: {}", State.NotCreated.load(), First));
    if (State.NotSignedIn > 0)
        Prepared.Problems.push_back(fmt::format("{} benchmark accounts could not sign in (VOREL_PASSWORD_LOGIN=false, or "
                                                "they were made with another admin key) - first: {}",
                                                State.NotSignedIn.load(), First));
    for (std::optional<Account>& Slot : State.Slots)
        if (Slot) Prepared.Ready.push_back(std::move(*Slot));
    return Prepared;
}

} // namespace vorel
