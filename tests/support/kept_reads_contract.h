#pragma once

#include "cloud/documents/document_engine.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

// One read as the server's readers make it: it asks for its snapshot's stamp (an engine that
// stamps its snapshots keeps its look-ups only then), then looks `path` up twice, as the access
// rules do; the two must agree. `expected`: the stamp taken as expected, the look-ups made again
// in the same read when it did not hold. Each look-up's "companyId", or "none".
inline QString keptLookUps(cloud::DocumentEngine &reader, const cloud::ResourcePath &path, std::optional<QByteArray> *stamp = nullptr,
                           bool expected = false)
{
    QStringList found;
    reader.read([&](cloud::DocumentEngine::Reader &r) {
        do {
            found.clear();
            const std::optional<QByteArray> taken = expected ? r.expectedStamp() : r.snapshotStamp();
            if (stamp)
                *stamp = taken;
            for (int i = 0; i < 2; ++i) {
                const std::optional<cloud::StoredDocument> doc = r.get(path);
                found << (doc ? doc->fields.at(QStringLiteral("companyId")).toString() : QStringLiteral("none"));
            }
        } while (!r.stampHeld());
    });
    return found.join(QLatin1Char(' '));
}

// What every engine keeps of its reads' look-ups never outlives a commit: whatever another
// handle (`other`, on the same store) or the reader's own connection commits, set or deleted, the
// very next read finds, whether it waited for its stamp or took it as expected.
inline void expectKeptLookUpsFollowEveryCommit(cloud::DocumentEngine &reader, cloud::DocumentEngine &other)
{
    const cloud::ResourcePath path = cloud::ResourcePath::document(QStringLiteral("global_users/u1"));
    const auto write = [&](cloud::DocumentEngine &engine, const char *company) {
        cloud::Mutation mutation;
        mutation.path = path;
        if (company) {
            mutation.kind = cloud::Mutation::Kind::Set;
            mutation.data = {{QStringLiteral("companyId"), cloud::Value(QString::fromLatin1(company))}};
        } else {
            mutation.kind = cloud::Mutation::Kind::Delete;
        }
        engine.commit({mutation}, QString(), {});
    };
    const struct {
        const char *what;
        cloud::DocumentEngine *by;
        const char *company;
    } steps[] = {
        {"set by another handle", &other, "c1"},      {"changed by another handle", &other, "c2"}, {"changed by the reader's own", &reader, "c3"},
        {"deleted by the reader's own", &reader, nullptr}, {"set again by another", &other, "c4"},  {"deleted by another", &other, nullptr},
    };
    for (const bool expected : {false, true}) {
        SCOPED_TRACE(expected ? "stamp expected" : "stamp waited for");
        EXPECT_EQ(keptLookUps(reader, path, nullptr, expected), QStringLiteral("none none"));
        for (const auto &step : steps) {
            SCOPED_TRACE(step.what);
            write(*step.by, step.company);
            const QString company = step.company ? QString::fromLatin1(step.company) : QStringLiteral("none");
            EXPECT_EQ(keptLookUps(reader, path, nullptr, expected), company + QLatin1Char(' ') + company);
            EXPECT_EQ(keptLookUps(reader, path, nullptr, expected), company + QLatin1Char(' ') + company);
        }
    }
}

} // namespace testsupport
