#include "cloud/back_end_exception.h"

namespace cloud {

BackEndException::BackEndException(QString plugin, QString code, QString message)
    : std::runtime_error(QStringLiteral("[%1/%2] %3").arg(plugin, code, message).toStdString())
    , plugin_(std::move(plugin))
    , code_(std::move(code))
    , message_(std::move(message))
{
}

} // namespace cloud
