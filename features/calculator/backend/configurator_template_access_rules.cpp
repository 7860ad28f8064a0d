/*
 * Tells the back end who may read, create and delete configurator templates and what a stored one
 * must look like. registerIn() binds one path pattern to the access functions, a cap on the
 * collection and a field schema. A create has to pass the role check and then
 * validConfiguratorTemplate(), while a delete depends on the role alone. The small field helpers
 * answer false for a missing or wrongly typed field, so a malformed document is refused like a
 * forbidden one.
 */
#include "features/calculator/backend/configurator_template_access_rules.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/rule_terms.h"
#include "cloud/documents/rule_context.h"

namespace features::calculator {

namespace {

using namespace cloud::rule_terms;

// ---------------------------------------------------------------------------------------------
// Configurator templates: read by every member, created and deleted by managers and the root,
// never changed in place. A document is named by its geometry and holds that geometry within
// the configurator's limits; a firm keeps at most kMaxConfiguratorTemplates of them.
// ---------------------------------------------------------------------------------------------

bool wholeWithin(const StoredDocument *doc, const char *key, int max)
{
    // Both ends of the range are allowed, and a number that is not stored as an integer fails even
    // if its value would fit.
    const Value *v = Checks::fieldOf(doc, key);
    return v && v->isInteger() && v->toInteger() >= 0 && v->toInteger() <= max;
}

bool flagField(const StoredDocument *doc, const char *key, bool &out)
{
    const Value *v = Checks::fieldOf(doc, key);
    if (!v || !v->isBoolean())
        return false;
    // Written only on success; after a false return the caller's variable still has its old value
    // and must not be relied on.
    out = v->toBool();
    return true;
}

bool validConfiguratorTemplate(RuleContext &ctx, const StoredDocument *doc)
{
    bool aHalf = false;
    bool bHalf = false;
    bool hHalf = false;
    // The flags are read first because hHalf decides the limit for hFull below.
    if (!flagField(doc, "aHalf", aHalf) || !flagField(doc, "bHalf", bHalf) || !flagField(doc, "hHalf", hHalf))
        return false;
    // A half module on top takes the place of the fourth full one: hFull 3 with hHalf passes,
    // hFull 4 with hHalf is refused.
    if (!wholeWithin(doc, "aFull", 20) || !wholeWithin(doc, "bFull", 20) || !wholeWithin(doc, "hFull", hHalf ? 3 : 4))
        return false;
    // These lookups are dereferenced without a null check because wholeWithin() has just proved
    // that the fields exist and are integers.
    const qint64 a = Checks::fieldOf(doc, "aFull")->toInteger();
    const qint64 b = Checks::fieldOf(doc, "bFull")->toInteger();
    const qint64 h = Checks::fieldOf(doc, "hFull")->toInteger();
    // Each side needs some extent: aFull 0 is accepted with aHalf set and refused without it.
    if ((a < 1 && !aHalf) || (b < 1 && !bHalf) || (h < 1 && !hHalf))
        return false;
    // For a 2 and a half, b 1, h 1 and a half the name is a2_1_b1_0_h1_1. Since the name follows
    // from the geometry, a firm cannot hold two templates of the same geometry.
    const QString id = QStringLiteral("a%1_%2_b%3_%4_h%5_%6").arg(a).arg(aHalf ? 1 : 0).arg(b).arg(bHalf ? 1 : 0).arg(h).arg(hHalf ? 1 : 0);
    if (doc->path.lastSegment() != id)
        return false;
    const Value *description = Checks::fieldOf(doc, "description");
    // The field must be present, but an empty text passes; only the trimmed length is bounded.
    if (!description || !description->isString() || description->toString().trimmed().size() > ConfiguratorTemplateAccessRules::kMaxTemplateDescriptionLength)
        return false;
    // Both author fields must name the caller, so a template cannot be created in another user's
    // name.
    return Checks::stringField(doc, "createdBy") == ctx.uid() && Checks::stringField(doc, "updatedBy") == ctx.uid();
}

bool configuratorTemplateCreate(RuleContext &ctx, const Vars &v, const Write &w)
{
    // The key c is the {c} segment of the pattern in registerIn(), so the role is checked for the
    // firm that owns the path.
    return ctx.isManagerOrRoot(v[QStringLiteral("c")]) && validConfiguratorTemplate(ctx, w.after);
}

bool configuratorTemplateDelete(RuleContext &ctx, const Vars &v, const Write &)
{
    return ctx.isManagerOrRoot(v[QStringLiteral("c")]);
}

} // namespace

void ConfiguratorTemplateAccessRules::registerIn(cloud::BackEndRegistry &registry)
{
    const QString pattern = QStringLiteral("companies/{c}/{product}/root/configurator_templates/{id}");
    registry.rules().add(Rule{pattern, Checks::memberRead, Checks::memberList, configuratorTemplateCreate, nullptr, configuratorTemplateDelete});
    registry.rules().addCollectionCap(pattern, kMaxConfiguratorTemplates);
    using cloud::FieldShape;
    const FieldShape userId = FieldShape::id();
    // The schema bounds each field by itself, so hFull may reach 4 here whatever hHalf says;
    // limits that join several fields are left to validConfiguratorTemplate().
    registry.rules().setFieldSchema(pattern, {
                                                 // The rule bounds the trimmed text; blanks around it only so far.
                                                 {"description", FieldShape::text(4 * kMaxTemplateDescriptionLength)},
                                                 {"aFull", FieldShape::whole(0, 20)},
                                                 {"aHalf", FieldShape::flag()},
                                                 {"bFull", FieldShape::whole(0, 20)},
                                                 {"bHalf", FieldShape::flag()},
                                                 {"hFull", FieldShape::whole(0, 4)},
                                                 {"hHalf", FieldShape::flag()},
                                                 {"createdAt", FieldShape::time()},
                                                 {"updatedAt", FieldShape::time()},
                                                 {"createdBy", userId},
                                                 {"updatedBy", userId},
                                                 {"schemaVersion", FieldShape::whole(0, 1000)},
                                             });
}

} // namespace features::calculator
