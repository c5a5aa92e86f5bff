#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class FHttpClient;

// The benchmark accounts of the HTTP load test: made through the back end's
// admin API and signed in once, then used by the account request kinds.
class BenchAccounts
{
public:
    // One prepared account. Its token is a credential: the text form masks it.
    struct Account
    {
        std::string Name; // "vbench0001"
        std::string AccountId;
        std::string Token;
        int32_t OrvaneRevision = 0; // 0 when not read

        bool operator==(const Account&) const = default;
        std::string ToString() const;
    };

    // What a preparation produced. The shared password never reaches a text form.
    struct Result
    {
        std::vector<Account> Ready; // in account order
        std::string Password;
        std::vector<std::string> Problems;

        bool operator==(const Result&) const = default;
        std::string ToString() const;
    };

    // What the work of all accounts of one preparation shares.
    struct PrepareState
    {
        std::string AdminKey;
        std::string Password;
        FHttpClient* Client = nullptr;
        // Set once, by the first refusal of either kind.
        std::mutex ProblemLock;
        std::optional<std::string> FirstProblem;
        std::vector<std::optional<Account>> Slots; // slot n-1 is account n's
        std::atomic<int64_t> Created{0};
        std::atomic<int64_t> NotCreated{0};
        std::atomic<int64_t> NotSignedIn{0};
    };

    // Accounts in flight at once.
    static constexpr int32_t MaxInFlight = 8;

    // Makes accounts 1 to Count ready, MaxInFlight at a time. Refusals become
    // problem lines; a transport failure, an answer that is not what the back
    // end answers, or a cancellation (FOperationCanceled) ends the whole
    // preparation with that failure and no result. InFlight is for tests.
    static Result PrepareAsync(FHttpClient& Client, const std::string& AdminKey, int32_t Count, std::stop_token Cancel,
                               int32_t InFlight = MaxInFlight);

    // Creates, signs in and reads the profile revision of account Number.
    static void PrepareOneAsync(PrepareState& State, int32_t Number, std::stop_token Cancel);

    // The account a password sign-in answered with (its "account_id" and
    // "access_token"); throws std::runtime_error naming what is wrong with
    // an answer that is not such an object.
    static Account ReadSignIn(std::string_view Body, std::string_view Name);
    // The "profileRevision" of a profile answer, nullopt without one; throws
    // std::runtime_error for an answer that is not a JSON object and
    // FFormatException for a revision that is not a whole 32-bit number.
    static std::optional<int32_t> ReadRevision(std::string_view Body, std::string_view Name);

    // "vbench" and the number with at least four digits.
    static std::string AccountName(int32_t Number);
    // The password of every benchmark account made with this admin key:
    // stable from run to run, so the accounts can sign in again.
    static std::string DerivePassword(std::string_view AdminKey);
};

} // namespace vorel
