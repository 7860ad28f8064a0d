#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/field_schema.h"
#include "cloud/documents/list_restriction.h"
#include "cloud/documents/member_model.h"
#include "cloud/documents/query_definition.h"
#include "cloud/documents/stored_document.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace cloud {

class RuleContext;

// The access rules the back end enforces, as the features that own the collections registered
// them. A path that no registered rule matches is refused, whoever asks: a collection is out of
// every client's reach until its feature gives it a rule.
//
// A pattern is a document path whose segments in braces bind a variable ("{c}"); "{rest=**}" as
// the last segment matches one or more further segments. Where several patterns match one path,
// the most specific decides, compared segment by segment from the left: a fixed name beats a
// variable, a variable beats "**". So the order in which features register never matters. A
// later registration of the same pattern replaces the earlier one, as with functions and
// triggers. A rule without a check for an operation refuses that operation.
//
// A rule that lets clients create or update documents names the fields they may write, by a
// FieldSchema given for its pattern; a write under a rule without one is refused. The schema is
// judged before the rule's checks, so no check ever reads a field of a kind it did not expect.
//
// Registered while the hosting process starts, before its back end serves a call; read-only (and
// safe to share between threads) after that.
class KORVALINE_CLOUD_EXPORT AccessRuleSet {
public:
    using Vars = QMap<QString, QString>;

    // A refusal, or a permission with an optional narrowing of the result.
    struct ListOutcome {
        bool allowed = false;
        ListRestriction restriction;
    };

    struct Write {
        const StoredDocument *before = nullptr; // null when the document does not exist yet
        const StoredDocument *after = nullptr;  // null when the write deletes it
    };

    // A get rule sees the stored document, or null when it is missing (or unknown: a refused
    // write asks whether the caller may learn about the path at all).
    using ReadRule = std::function<bool(RuleContext &, const Vars &, const StoredDocument *)>;
    using ListRule = std::function<ListOutcome(RuleContext &, const Vars &, const QueryDefinition &)>;
    using WriteRule = std::function<bool(RuleContext &, const Vars &, const Write &)>;

    struct Rule {
        QString pattern;
        ReadRule get;
        ListRule list;
        WriteRule create;
        WriteRule update;
        WriteRule remove;
    };

    // A collection whose size the back end bounds, checked on the store as the whole commit
    // leaves it, so concurrent writers cannot pass the bound together.
    struct CollectionCap {
        QString pattern; // of a document in the collection
        int maxDocuments = 0;
    };

    // The account whose sign-ins a stored write ends (an administrator's revocation of its seat,
    // say), or an empty string. The store ends them once the commit stands.
    using SignInEnder = std::function<QString(const DocumentEngine::PendingWrite &)>;

    // Fails with "invalid-argument" on a malformed pattern.
    void add(Rule rule);
    void addCollectionCap(QString pattern, int maxDocuments);
    void addSignInEnder(SignInEnder ender);
    // How the firm's members are stored, which the rules ask about; a later registration replaces
    // the earlier one.
    void setMemberModel(std::shared_ptr<const MemberModel> members);
    // Fails with "failed-precondition" when rules are registered but no member model: a back end
    // must not start whose rules cannot tell a member from a stranger.
    void requireMemberModel() const;
    // The fields clients may write under the rule of exactly this pattern, registered before;
    // fails with "invalid-argument" when no rule has the pattern.
    void setFieldSchema(const QString &pattern, FieldSchema schema);

    // The rule that decides `segments` (a document path; for a query, the collection path plus
    // an empty id that stands for any document), its variables in `vars`; nullptr: refused.
    const Rule *find(const QStringList &segments, Vars &vars) const;
    // The schema of `rule` (one of this set's), or nullptr when it has none.
    const FieldSchema *fieldSchemaOf(const Rule &rule) const;
    // The patterns whose rule lets clients create or update documents without naming the fields.
    QStringList writableWithoutSchema() const;
    const std::vector<CollectionCap> &collectionCaps() const { return caps_; }
    const std::vector<SignInEnder> &signInEnders() const { return signInEnders_; }
    const MemberModel *memberModel() const { return members_.get(); }
    bool empty() const { return rules_.empty(); }

    static bool matches(const QString &pattern, const QStringList &segments, Vars &vars);

private:
    struct Entry {
        Rule rule;
        QStringList parts;
        std::shared_ptr<const FieldSchema> fields;
    };

    std::vector<Entry> rules_;
    std::vector<CollectionCap> caps_;
    std::vector<SignInEnder> signInEnders_;
    std::shared_ptr<const MemberModel> members_;
};

} // namespace cloud
