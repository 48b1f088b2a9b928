#pragma once
// fanart.tv replies built to make the extraction's patterns backtrack, for
// the tests and the extraction benchmark.  Large ones are built when needed,
// never stored.

#include <QString>

namespace QuorFixture {

// `unit` repeated until the text holds at least `size` characters.
QString Repeated(const QString &unit, qsizetype size);

// A reply with the one art array `key` holding `entries`.
QString ArtReply(const char *key, const QString &entries);

// Entries {"id":"1","url":"http://bad/ + `quotes` quotes + "}, filling at
// least `size` characters; 365 quotes made a megabyte of them take minutes.
QString QuoteFilledEntries(int quotes, qsizetype size);

// Good entries to find behind hostile ones: a German background with id 9
// ("http://good/bg.jpg"), and the picture of disc 1 ("http://good/cd1.png").
extern const QString cGoodBackground;
extern const QString cGoodDisc;

} // namespace QuorFixture
