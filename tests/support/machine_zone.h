#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace testsupport {

// Gives the process another machine time zone for a scope and puts the old one back.
class MachineZone {
public:
    explicit MachineZone(const char *zone)
        : hadZone_(qEnvironmentVariableIsSet("TZ"))
        , oldZone_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~MachineZone()
    {
        if (hadZone_)
            qputenv("TZ", oldZone_);
        else
            qunsetenv("TZ");
        tzset();
    }
    MachineZone(const MachineZone &) = delete;
    MachineZone &operator=(const MachineZone &) = delete;

private:
    bool hadZone_;
    QByteArray oldZone_;
};

} // namespace testsupport
