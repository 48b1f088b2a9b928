#pragma once
// Which control of the settings dialog shows which setting, and how its
// value travels between the two.  The dialog fills its controls and reads
// them back with one loop each over this table; the special cases (values
// that depend on the media centre's folders, on other controls or on the
// log's options) come after the loop.

#include <QString>
#include <QVariant>

#include <optional>
#include <span>

struct TSettingRow;

enum class TControlKind {
    Check,   // a switch; a flag
    Text,    // a text field, taken as typed
    Trimmed, // a text field whose blanks around the text are dropped
    Number,  // a digits-only field; an empty or invalid number keeps the value (see invalidValue), a typed
             // one out of range is refused at OK, a stored one out of range stays
    Spin,    // a spin box within [minimum, maximum]
    Choice,  // a list or a group of radio buttons; the setting is position + offset
    Address, // a web address; an empty field means the default, one that is no http(s) address keeps the value
    Service, // a service key or the path map; an empty field means the default
};

struct TSettingControl {
    const char *control; // the control's object name
    const char *setting; // the setting's name in the settings table
    TControlKind kind;
    int minimum = 0; // Number, Spin: the range; Choice: the first position
    int maximum = 0; // Number, Spin: the range; Choice: the last position
    int offset = 0;  // Choice: setting value = position + offset
    // Number: what an empty or invalid field gives; none keeps the setting's value.
    std::optional<int> invalidValue = std::nullopt;
};

// Every control that shows a setting, in the order of the settings table.
std::span<const TSettingControl> SettingControls();

// The row of a control; nullptr when the control shows no setting.
const TSettingControl *FindSettingControl(const QString &control);
// The row of the control that shows `setting`; nullptr when none does.
const TSettingControl *FindControlOf(const QString &setting);

// The settings the dialog does not show: YoutubeMiss has no effect, and
// MusicMVCDB is found by the dialog in the databases folder.
std::span<const char *const> SettingsWithoutControl();

// The value of `row` as the control shows it, in text: a switch "1" or "0",
// a number or a list position in decimal, a text as it is.  Address and
// Service fields stay empty while the value is the default, which their
// placeholder shows.
QString ControlText(const TSettingControl &control, const TSettingRow &row);

// The setting's value from a field's text; nothing when the text is not
// acceptable and the setting keeps its value.
std::optional<QVariant> ValueFromText(const TSettingControl &control, const TSettingRow &row, const QString &text);

// For a number field whose `text` is a whole number outside the row's range
// that the user typed (not the stored value shown as it was): the range it
// must lie in, as "a whole number from 5 to 1000".  Nothing for any other
// text or control (an empty or non-numeric field is ValueFromText's case).
std::optional<QString> NumberRangeProblem(const TSettingControl &control, const TSettingRow &row, const QString &text);

// Whether `text` is an address the web layer can use: http or https, with a host.
bool IsWebAddress(const QString &text);
