#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorel
{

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
};

} // namespace vorel
