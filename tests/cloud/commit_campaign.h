#pragma once

#include "tests/cloud/store_test_support.h"
#include "tests/support/test_support.h"

#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/query_snapshot.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace backendtest {

// The commit campaign: writer processes (tests/cloud_store_writer "remote") that each increment
// one shared counter in batches, each batch with a marker document of its own, while the test
// does something to the server or what it stands on. Each writer prints one line per attempt:
// "acked <id>", "notsaved <id> <code> <message>" or "unknown <id> <code> <message>".
struct CampaignWriter {
    std::unique_ptr<QProcess> process;
    QByteArray output;

    QStringList lines() const { return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// How many faults a campaign makes; scripts/measure_commit_campaign.sh asks for the full one.
inline int campaignRounds()
{
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("KORVALINE_CAMPAIGN_KILLS", &ok);
    return ok && rounds > 0 ? rounds : 3;
}

class CommitCampaign {
public:
    // `count` writers, the i-th signed up and seated in `firm` by `join(email)` first, writing
    // through `url` until `acked` of their batches were acknowledged.
    CommitCampaign(int count, int acked, const QString &url, const QString &fingerprint, const QString &firm, const QString &password,
                   const std::function<void(const QString &email)> &join)
        : writers_(size_t(count))
    {
        for (size_t i = 0; i < writers_.size(); ++i) {
            const QString email = QStringLiteral("writer%1@example.com").arg(i);
            join(email);
            writers_[i].process = std::make_unique<QProcess>();
            QProcess *process = writers_[i].process.get();
            QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, &writer = writers_[i]] {
                writer.output += process->readAllStandardOutput();
            });
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(testsupport::buildDir() + QStringLiteral("/tests/cloud_store_writer"),
                           {QStringLiteral("remote"), url, fingerprint, email, password, firm, QStringLiteral("w%1").arg(i), QString::number(acked)});
        }
    }

    const std::vector<CampaignWriter> &writers() const { return writers_; }
    qsizetype totalLines() const
    {
        qsizetype n = 0;
        for (const CampaignWriter &w : writers_)
            n += w.lines().size();
        return n;
    }
    bool allFinished() const
    {
        return std::all_of(writers_.begin(), writers_.end(), [](const CampaignWriter &w) { return w.process->state() == QProcess::NotRunning; });
    }
    // Every writer signed in and wrote at least once, or all are done.
    bool allWriting() const
    {
        return std::all_of(writers_.begin(), writers_.end(), [](const CampaignWriter &w) { return !w.lines().isEmpty(); }) || allFinished();
    }
    std::string report() const
    {
        std::string text;
        for (const CampaignWriter &w : writers_)
            text += QStringLiteral("writer (exit %1): %2\n").arg(w.process->exitCode()).arg(w.lines().join(QLatin1Char(','))).toStdString();
        return text;
    }

    // What the writers were told against what the store holds (`items`: the collection the
    // writers write, with its "counter" and their "m-" markers).
    struct Outcome {
        QStringList acked;
        QStringList notSaved;
        int unknown = 0;
        // The codes of every failure the writers were told, each once, and how many were each.
        std::set<QString> reasons;
        std::map<QString, int> failures;
        std::set<QString> landed;
        qint64 counter = 0;
        int ackedLost = 0;
        int falselyNotSaved = 0;
        qint64 doubleApplied = 0;
        int failuresWith(const char *code) const
        {
            const auto it = failures.find(QString::fromLatin1(code));
            return it == failures.end() ? 0 : it->second;
        }
    };
    Outcome tally(const cloud::QuerySnapshot &items) const
    {
        Outcome o;
        for (const CampaignWriter &w : writers_) {
            EXPECT_EQ(w.process->exitCode(), 0);
            for (const QString &line : w.lines()) {
                const QString id = line.section(QLatin1Char(' '), 1, 1);
                if (line.startsWith(QStringLiteral("acked ")))
                    o.acked << id;
                else if (line.startsWith(QStringLiteral("notsaved ")))
                    o.notSaved << id;
                else
                    ++o.unknown;
                if (!line.startsWith(QStringLiteral("acked "))) {
                    o.reasons.insert(line.section(QLatin1Char(' '), 2));
                    ++o.failures[line.section(QLatin1Char(' '), 2, 2)];
                }
            }
        }
        for (const cloud::DocumentSnapshot &doc : items.docs()) {
            if (doc.id() == QStringLiteral("counter"))
                o.counter = doc.get(QStringLiteral("n")).toInteger();
            else if (doc.id().startsWith(QStringLiteral("m-")))
                o.landed.insert(doc.id());
        }
        const auto count = [&](const QStringList &ids, bool present) {
            return int(std::count_if(ids.begin(), ids.end(), [&](const QString &id) { return o.landed.count(id) == (present ? 1u : 0u); }));
        };
        o.ackedLost = count(o.acked, false);
        o.falselyNotSaved = count(o.notSaved, true);
        o.doubleApplied = o.counter - qint64(o.landed.size());
        return o;
    }

private:
    std::vector<CampaignWriter> writers_;
};

// One line of the campaign's figures, and each failure the writers saw, for the script.
inline void printCampaign(const char *faults, int rounds, int cuts, const CommitCampaign::Outcome &o)
{
    std::printf("campaign: %s=%d cuts=%d acknowledged=%lld not-saved=%lld unknown=%d landed=%zu counter=%lld "
                "acknowledged-lost=%d double-applied=%lld falsely-not-saved=%d permission-denied=%d unauthenticated=%d\n",
                faults, rounds, cuts, qlonglong(o.acked.size()), qlonglong(o.notSaved.size()), o.unknown, o.landed.size(), qlonglong(o.counter),
                o.ackedLost, qlonglong(o.doubleApplied), o.falselyNotSaved, o.failuresWith("permission-denied"), o.failuresWith("unauthenticated"));
    for (const QString &reason : o.reasons)
        std::printf("campaign: failure seen: %s\n", qPrintable(reason));
    std::fflush(stdout);
}

} // namespace backendtest
