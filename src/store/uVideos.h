#pragma once
// Music-video bookkeeping (chosen video per track, provider, download
// attempts) and the program's internal values (the last scan date).

#include <QDate>
#include <QString>

QDate GetScanDate();
void SetScanDate(const QDate &Date);

QString GetVideoID(const QString &Name);
void SetVideoID(const QString &Name, const QString &VideoID);
int GetProvider(const QString &Name, int Default);
void SetProvider(const QString &Name, int Provider);
int GetAttempt(const QString &Name, const QString &Video, int Default);
void SetAttempt(const QString &Name, const QString &Video, int Attempt);

// SHA-1 of the video id, 40 lower-case hexadecimal digits.
QString VideoHash(const QString &Video);
