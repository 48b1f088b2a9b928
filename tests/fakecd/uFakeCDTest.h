#pragma once
// What the fake disc tests share: folders and settings of a small library,
// the detail log, a stand-in image program that records what it was given,
// and source pictures.

#include "artwork/uInternet.h"
#include "library/uItemList.h"
#include "support/uTestEnv.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QStringList>

namespace QuorTest {

// The disc-picture maker built beside the program.
QString FakeCDMakerPath();

// The stand-in image program built for the tests (standin_maker.cpp).
QString StandInMakerPath();

// A picture of `size` in `outside` with its largest centred square in
// `square`, encoded as "jpg" or "png".
QByteArray SquareInside(QSize size, const QColor &square, const QColor &outside, const char *format);

// Checks the disc shape of a maker's picture: 1000x1000, transparent corners
// and hole, an opaque printed band; and returns the band's colour at the
// left and right (3 o'clock, 9 o'clock) for checks of what was printed.
struct TDiscCheck {
    bool isDisc = false;
    QString problem;
    QColor left;
    QColor right;
};
TDiscCheck CheckDisc(const QImage &image);

class TFakeCDTest : public TIsolatedTest
{
protected:
    void SetUp() override;

    // Sets up the stand-in image program and returns its path: each run
    // records its arguments in Arguments() and its target in Runs(), waits
    // `sleepMs`, creates the target (its second argument, an empty file) when
    // `makeTarget`, writes `errorText` to its error output and ends with
    // `exitCode`.
    QString Recorder(int exitCode = 0, bool makeTarget = true, const QString &errorText = QString(), int sleepMs = 0);
    QStringList Arguments() const;
    QStringList Runs() const;

    // Log texts without marker and time.
    QStringList LogTexts() const;
    int LogCount(const QString &prefix) const;

    // Creates an empty file (and its folders) below Folder().
    QString Place(const QString &relative);
    // A native absolute path below Folder().
    QString Native(const QString &relative) const;

    int AddItem(const TDBData &item);
    TStateField State(int row, QString TDBData::*field) { return TStateField(list, row, field); }

    TItemList list;
};

} // namespace QuorTest
