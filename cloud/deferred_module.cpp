#include "cloud/deferred_module.h"

#include <QDebug>
#include <QHash>
#include <QMutex>

#include <dlfcn.h>

namespace cloud {

void *DeferredModule::resolve(const char *fileName, const char *symbol)
{
    static QMutex mutex;
    // Null handles are kept too, so a missing library is looked for and logged once.
    static QHash<QByteArray, void *> handles;

    void *handle = nullptr;
    {
        QMutexLocker lock(&mutex);
        const QByteArray key(fileName);
        const auto found = handles.constFind(key);
        if (found != handles.constEnd()) {
            handle = *found;
        } else {
            // dlopen from this library searches its run path, which is where the program's
            // own libraries are; Qt's loader would search from Qt's library instead.
            handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
            if (!handle)
                qDebug().noquote() << "Could not load" << fileName << ":" << dlerror();
            handles.insert(key, handle);
        }
    }
    if (!handle)
        return nullptr;
    void *address = dlsym(handle, symbol);
    if (!address)
        qDebug().noquote() << "Could not find" << symbol << "in" << fileName;
    return address;
}

} // namespace cloud
