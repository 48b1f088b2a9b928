#pragma once
// The program's settings: process-wide variables, each named by its stored
// value name (SeriesFolder, MonitorInt, RecycleBin, ...), holding the defaults
// until the settings are loaded at start-up.  The rows live in uSettingsTable.h.

#include <QString>
#include <QVariant>

#include <span>

#ifdef Q_OS_WIN
#define QUOR_DEFAULT_YOUTUBE_PROGRAM "youtube-dl.exe"
#else
#define QUOR_DEFAULT_YOUTUBE_PROGRAM "youtube-dl"
#endif

#define QUOR_FLAG(name, def) extern bool name;
#define QUOR_INTEGER(name, def) extern int name;
#define QUOR_TEXT(name, def) extern QString name;
#define QUOR_SECRET(name, def) extern QString name;
#include "config/uSettingsTable.h"

enum class TSettingKind { Flag, Integer, Text, Secret };

// One row of the settings table: what is stored under `name`, and where the
// value lives while the program runs.
struct TSettingRow {
    const char *name;
    TSettingKind kind;
    void *variable; // bool*, int* or QString* by kind
    QVariant defaultValue;

    QVariant Value() const;
    void SetValue(const QVariant &value) const;
    void Reset() const { SetValue(defaultValue); }
};

// All rows, in table order.
std::span<const TSettingRow> SettingsTable();

// The row of `name` (exact spelling), or nullptr.
const TSettingRow *FindSetting(const QString &name);

// Puts every variable back to its default (used before a load and by tests).
void ResetSettingsToDefaults();
