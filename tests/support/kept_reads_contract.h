#pragma once

#include "cloud/documents/document_engine.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

// One read as the server's readers make it: it asks for its snapshot's stamp (an engine that
// stamps its snapshots keeps its look-ups only then), then looks `path` up twice, as the access
// rules do; the two must agree. Each look-up's "companyId", or "none".
inline QString keptLookUps(cloud::DocumentEngine &reader, const cloud::ResourcePath &path, std::optional<QByteArray> *stamp = nullptr)
{
    QStringList found;
    reader.read([&](cloud::DocumentEngine::Reader &r) {
        const std::optional<QByteArray> taken = r.snapshotStamp();
        if (stamp)
            *stamp = taken;
        for (int i = 0; i < 2; ++i) {
            const std::optional<cloud::StoredDocument> doc = r.get(path);
            found << (doc ? doc->fields.at(QStringLiteral("companyId")).toString() : QStringLiteral("none"));
        }
    });
    return found.join(QLatin1Char(' '));
}

// What every engine keeps of its reads' look-ups never outlives a commit: whatever another
// handle (`other`, on the same store) or the reader's own connection commits, set or deleted, the
// very next read finds.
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
    EXPECT_EQ(keptLookUps(reader, path), QStringLiteral("none none"));
    const struct {
        const char *what;
        cloud::DocumentEngine *by;
        const char *company;
    } steps[] = {
        {"set by another handle", &other, "c1"},      {"changed by another handle", &other, "c2"}, {"changed by the reader's own", &reader, "c3"},
        {"deleted by the reader's own", &reader, nullptr}, {"set again by another", &other, "c4"},  {"deleted by another", &other, nullptr},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        write(*step.by, step.company);
        const QString expected = step.company ? QString::fromLatin1(step.company) : QStringLiteral("none");
        EXPECT_EQ(keptLookUps(reader, path), expected + QLatin1Char(' ') + expected);
        EXPECT_EQ(keptLookUps(reader, path), expected + QLatin1Char(' ') + expected);
    }
}

} // namespace testsupport
