#include "platform/uSingleInstance.h"

#include <QCryptographicHash>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace Platform {

QString SingleInstanceName(const QString &executablePath)
{
#ifdef Q_OS_WIN
    // The mutex name is the path itself, with "\" turned into "/" (a mutex
    // name may not contain backslashes), in lower case: Windows paths ignore
    // letter case, so two spellings of one path are one program.
    QString name = executablePath.toLower();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A mutex name may be MAX_PATH (260) characters at most: a longer path
    // keeps its start and gets its checksum instead of the rest, so copies
    // in two deep folders never share one name.
    if (name.size() > 200)
        name = name.left(150) + QLatin1Char('#')
               + QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex());
    return name;
#else
    const QByteArray key = executablePath.toUtf8() + '\0' + QByteArray::number(qulonglong(::getuid()));
    return QStringLiteral("QuorTools-")
           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
#endif
}

} // namespace Platform
