#pragma once

#include "cloud/caller_identity.h"
#include "cloud/cloud_export.h"
#include "cloud/functions/callable_invoker.h"
#include "cloud/functions/function_registry.h"
#include "cloud/functions/secret_box.h"
#include "cloud/functions/trigger_registry.h"

#include <memory>
#include <optional>

namespace cloud {

class AuthOperator;
class AccountStore;
class DocumentStore;

// Runs callables in this process, on the back end's own store: the caller is the account that
// `identity` names at the moment of the call ("unauthenticated" without one), an unknown name
// fails "not-found". `callerStore` is the app's store, which applies the rules to that account.
// The store handle without rules is `store` when given (a host that applies its commits
// elsewhere hands over its own), else opened on first use, on the calling thread, and kept.
// `accounts` is the account store that handlers reach through the request's operator, `secrets`
// the box of the firms' secrets of the deployment.
class KORVALINE_CLOUD_EXPORT EmbeddedCallableInvoker : public CallableInvoker {
public:
    EmbeddedCallableInvoker(std::shared_ptr<FunctionRegistry> registry, std::shared_ptr<IdentitySource> identity,
                            DocumentStore callerStore, std::shared_ptr<AccountStore> accounts, std::shared_ptr<SecretBox> secrets,
                            std::shared_ptr<TriggerRegistry> triggers = nullptr, std::optional<DocumentStore> store = std::nullopt);
    ~EmbeddedCallableInvoker() override;

    QCoro::Task<MapValue> invoke(QString name, MapValue data) override;

private:
    DocumentStore store();

    std::shared_ptr<FunctionRegistry> registry_;
    std::shared_ptr<IdentitySource> identity_;
    std::unique_ptr<DocumentStore> callerStore_;
    std::shared_ptr<SecretBox> secrets_;
    std::shared_ptr<AuthOperator> accounts_;
    std::unique_ptr<DocumentStore> store_;
    // A callable's writes start the back end's triggers like anyone's.
    std::shared_ptr<TriggerRegistry> triggers_;
};

} // namespace cloud
