/*
 * Small widget helpers: a colour darkener, a focus tint for form input fields, a scoped wait
 * cursor and a folder picker. SetupFormLook creates one TFocusTint owned by the form and installs
 * it as an event filter on each input child. That filter then rewrites the child's Base palette
 * colour on every focus change. TWaitCursor pushes the override cursor in its constructor and pops
 * it in its destructor, so nested objects stack.
 */
#include "common/uToolsGui.h"

#include "platform/uPlatform.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <cmath>

namespace {

bool isInputField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
           || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QListWidget *>(widget);
}

// Paints the focused input field in the tooltip colour.
class TFocusTint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            auto *widget = static_cast<QWidget *>(watched);
            QPalette palette = widget->palette();
            const QColor background = event->type() == QEvent::FocusIn
                                          ? QApplication::palette().color(QPalette::ToolTipBase)
                                          : QApplication::palette().color(QPalette::Base);
            palette.setColor(QPalette::Base, background);
            widget->setPalette(palette);
        }
        // Returning false passes the focus event on to the widget, so its normal focus handling
        // still runs.
        return false;
    }
};

} // namespace

QColor DarkenColor(const QColor &color, int percent)
{
    // Example: c = 200 and percent = 15 gives 200 - 30 = 170 for each channel, while alpha is
    // kept.
    const auto darken = [percent](int c) { return c - int(std::lround(c * percent / 100.0)); };
    return QColor(darken(color.red()), darken(color.green()), darken(color.blue()), color.alpha());
}

void SetupFormLook(QWidget *form)
{
    if (!form)
        return;
    auto *tint = new TFocusTint(form);
    // Only children that exist at this call get the filter, so widgets added later keep the plain
    // look.
    const QList<QWidget *> children = form->findChildren<QWidget *>();
    for (QWidget *child : children)
        if (isInputField(child))
            child->installEventFilter(tint);
}

TWaitCursor::TWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

bool BrowseForFolder(QWidget *parent, const QString &startFolder, QString &folder)
{
    const QString start =
        startFolder.isEmpty() ? QFileInfo(Platform::ExecutablePath()).absolutePath() : startFolder;
    const QString chosen = QFileDialog::getExistingDirectory(parent, QStringLiteral("Выберите папку:"), start,
                                                             QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}
