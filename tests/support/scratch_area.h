#pragma once

#include "cloud/documents/document_constants.h"
#include "cloud/documents/field_schema.h"
#include "cloud/documents/rule_terms.h"
#include "cloud/functions/back_end_registry.h"

#include <limits>

// The store's own tests write documents of their choosing (any names, any fields, any size the
// store takes) to exercise merges, transforms, queries and listeners. No collection of the
// application takes such documents, so those tests run on a back end that has one more: firm
// "c"'s members read it and its managers write it, as they do the firm's settings, but every field
// is free.
namespace testsupport {

// companies/{c}/{area}/root/scratch/{doc}: "area" is the test's own collection name.
inline QString scratchCollection(const QString &company, const QString &area)
{
    return QStringLiteral("companies/%1/%2/root/scratch").arg(company, area);
}

inline void registerScratchArea(cloud::BackEndRegistry &registry)
{
    using namespace cloud::rule_terms;
    const auto managerWrite = [](RuleContext &ctx, const Vars &v, const Write &) {
        const QString c = v[QStringLiteral("c")];
        return ctx.isManagerOrRoot(c) || Checks::foundingWrite(ctx, c);
    };
    const QString pattern = QStringLiteral("companies/{c}/{area}/root/scratch/{doc}");
    registry.rules().add(Rule{pattern, Checks::memberRead, Checks::memberList, managerWrite, managerWrite, managerWrite});
    // The store's own bounds on a document decide, as the tests of those bounds expect.
    constexpr int kAny = std::numeric_limits<int>::max();
    registry.rules().setFieldSchema(pattern, cloud::FieldSchema()
                                                 .withOtherKeys(cloud::FieldShape::tree(cloud::documents::kMaxNestingDepth + 1, kAny), kAny, kAny)
                                                 .withMaxBytes(std::numeric_limits<qint64>::max()));
    // No index hint: every process on a store must lay it out by one plan, and the application's
    // processes know nothing of this collection (so it indexes every field).
}

} // namespace testsupport
