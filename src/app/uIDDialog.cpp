#include "app/uIDDialog.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

// The longest id the dialog is asked for: a MusicBrainz id.
const QString cWidestID = QStringLiteral("8c538f11-c141-4588-8ecb-931083524186");

// Room for what a line edit draws around its text and what a title bar draws
// beside its caption (icon and buttons).
constexpr int cEditFrame = 24;
constexpr int cTitleBarButtons = 160;

} // namespace

bool AskForID(QWidget *parent, const QString &caption, const QString &name, QString &value)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(value);

    const QFontMetrics metrics(dialog.font());
    const int editWidth = metrics.horizontalAdvance(cWidestID) + cEditFrame;
    const int width = std::max(editWidth, metrics.horizontalAdvance(caption) + cTitleBarButtons);
    const QString prompt = QStringLiteral("ID for ");
    dialog.setLabelText(prompt
                        + metrics.elidedText(name, Qt::ElideMiddle, std::max(2 * width, editWidth) - metrics.horizontalAdvance(prompt)));
    if (auto *label = dialog.findChild<QLabel *>()) {
        label->setTextFormat(Qt::PlainText);
        label->setToolTip(QStringLiteral("<p>") + name.toHtmlEscaped() + QStringLiteral("</p>"));
    }
    if (auto *edit = dialog.findChild<QLineEdit *>())
        edit->setMinimumWidth(editWidth);
    dialog.setMinimumWidth(width);

    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}
