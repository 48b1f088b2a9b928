/*
 * Defines every setting variable and a table describing them from one list, by including the table
 * header twice with different macro bodies. The first pass declares each variable with its
 * default. The second builds a row of name, kind, address and default value. Value and SetValue
 * reach the variable through that address, so a row's kind must match its variable's type.
 */
#include "config/uSettings.h"

#include <vector>

// At namespace scope each list entry becomes a variable: QUOR_INTEGER(X, 3) turns into int X = 3;.
#define QUOR_FLAG(name, def) bool name = def;
#define QUOR_INTEGER(name, def) int name = def;
#define QUOR_TEXT(name, def) QString name = QStringLiteral(def);
#define QUOR_SECRET(name, def) QString name = QStringLiteral(def);
#include "config/uSettingsTable.h"

QVariant TSettingRow::Value() const
{
    switch (kind) {
    case TSettingKind::Flag:
        return *static_cast<bool *>(variable);
    case TSettingKind::Integer:
        return *static_cast<int *>(variable);
    case TSettingKind::Text:
    case TSettingKind::Secret:
        return *static_cast<QString *>(variable);
    }
    // A kind outside the named ones reads as an invalid QVariant.
    return QVariant();
}

void TSettingRow::SetValue(const QVariant &value) const
{
    switch (kind) {
    case TSettingKind::Flag:
        *static_cast<bool *>(variable) = value.toBool();
        break;
    case TSettingKind::Integer:
        *static_cast<int *>(variable) = value.toInt();
        break;
    case TSettingKind::Text:
    case TSettingKind::Secret:
        *static_cast<QString *>(variable) = value.toString();
        break;
    }
}

std::span<const TSettingRow> SettingsTable()
{
    // Built once, on the first call; the rows keep the addresses of the variables defined above.
    static const std::vector<TSettingRow> rows = {
#define QUOR_FLAG(name, def) {#name, TSettingKind::Flag, &name, QVariant(bool(def))},
#define QUOR_INTEGER(name, def) {#name, TSettingKind::Integer, &name, QVariant(int(def))},
#define QUOR_TEXT(name, def) {#name, TSettingKind::Text, &name, QVariant(QStringLiteral(def))},
#define QUOR_SECRET(name, def) {#name, TSettingKind::Secret, &name, QVariant(QStringLiteral(def))},
#include "config/uSettingsTable.h"
    };
    return rows;
}

const TSettingRow *FindSetting(const QString &name)
{
    // A linear, case-sensitive search: the first row with that name wins, and no match gives
    // nullptr.
    for (const TSettingRow &row : SettingsTable())
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

void ResetSettingsToDefaults()
{
    // Every row is reset, in table order.
    for (const TSettingRow &row : SettingsTable())
        row.Reset();
}
