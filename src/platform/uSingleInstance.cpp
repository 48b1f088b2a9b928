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
    QString name = executablePath.left(512).toLower();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
#else
    const QByteArray key = executablePath.toUtf8() + '\0' + QByteArray::number(qulonglong(::getuid()));
    return QStringLiteral("QuorTools-")
           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
#endif
}

} // namespace Platform
