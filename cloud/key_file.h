#pragma once

#include <QByteArray>
#include <QString>

namespace cloud {

// A random key of `size` bytes kept in an owner-only file: read when it is there, otherwise made
// with libsodium's random source and written whole under a temporary name, then renamed into
// place (a rename that finds the file already there lost a race and reads the winner). Fails with
// BackEndException(plugin, "unavailable", "The <what> \"<path>\" <why>") when the file cannot be
// written, read, or holds a key of another size.
class KeyFile {
public:
    static QByteArray readOrCreate(const QString &path, int size, const QString &plugin, const QString &what);
};

} // namespace cloud
