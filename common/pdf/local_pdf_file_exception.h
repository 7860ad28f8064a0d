#pragma once

#include "common/common_namespace.h"

#include <QString>

#include <stdexcept>

namespace common {

// A generated PDF could not be written or opened; what() is one English line for the log.
class LocalPdfFileException : public std::runtime_error {
public:
    explicit LocalPdfFileException(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The PDF was written, but no application on this computer opens it: `savedPath` is where it is.
class LocalPdfNoViewerException : public LocalPdfFileException {
public:
    explicit LocalPdfNoViewerException(const QString &savedPath);
    const QString &savedPath() const { return savedPath_; }

private:
    QString savedPath_;
};

} // namespace common
