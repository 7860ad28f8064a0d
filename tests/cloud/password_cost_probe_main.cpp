// A program built like the shipped ones (the back end without its test library): it asks for
// the test password hash cost and prints what it got.
//   cloud_password_cost_probe   prints "refused" or "accepted", then the hash it made
#include "cloud/accounts/password_hasher.h"
#include "cloud/back_end_exception.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        cloud::PasswordHasher::selectCost(cloud::PasswordHashCost::testing);
        std::puts("accepted");
    } catch (const cloud::BackEndException &) {
        std::puts("refused");
    }
    std::puts(cloud::PasswordHasher::hash(QStringLiteral("probe password")).constData());
    return 0;
}
