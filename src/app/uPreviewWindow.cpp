/*
 * A dialog that pages through a list of picture files, one at a time. ShowPictures takes the list
 * and starts at its first file. Step, the Previous and Next buttons and the keys all move
 * m_current, and each move goes through showCurrent, which sets the title, the buttons, the
 * picture and the caption anew. m_current is -1 for an empty list, else within 0..Count()-1. A
 * file that cannot be decoded puts the reason into m_problem and the picture label in place of a
 * pixmap.
 */
#include "app/uPreviewWindow.h"

#include "common/uConst.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

TPreviewWindow::TPreviewWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    // The dialog survives being closed, so the same window can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    lblPicture = new QLabel(this);
    lblPicture->setObjectName(QStringLiteral("lblPicture"));
    lblPicture->setAlignment(Qt::AlignCenter);
    // Word wrap is for the messages shown in place of a picture.
    lblPicture->setWordWrap(true);
    // A checkerboard would hide nothing; a dark ground shows clear art and
    // logos, which are mostly white, as the media centre does.
    lblPicture->setStyleSheet(QStringLiteral("QLabel { background: #202020; color: #f0f0f0; }"));
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(lblPicture);
    // The label is stretched to the viewport, which, with the centred alignment, keeps a small
    // picture in the middle.
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);

    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblCaption->setWordWrap(true);

    btnPrevious = new QPushButton(QStringLiteral("< Previous"), this);
    btnPrevious->setObjectName(QStringLiteral("btnPrevious"));
    btnNext = new QPushButton(QStringLiteral("Next >"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnOpen = new QPushButton(QStringLiteral("Open with the desktop viewer"), this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    // No button becomes the default when focused, so Enter does not press whichever button has
    // focus.
    for (QPushButton *button : {btnPrevious, btnNext, btnOpen, close})
        button->setAutoDefault(false);
    connect(btnPrevious, &QPushButton::clicked, this, [this] { Step(-1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { Step(1); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { OpenWithDesktopViewer(); });
    // With delete-on-close off, closing only hides the dialog.
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    buttons->addStretch(1);
    buttons->addWidget(btnOpen);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(lblCaption);
    layout->addLayout(buttons);

    // Room for a 1000 x 562 clear art or a 1000 x 185 banner at once, within the screen.
    QSize size(1040, 720);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
}

void TPreviewWindow::ShowPictures(const QString &itemName, const QStringList &files)
{
    m_itemName = itemName;
    m_files = files;
    // -1 marks an empty list; showCurrent then shows the "no picture" text.
    m_current = files.isEmpty() ? -1 : 0;
    showCurrent();
}

QString TPreviewWindow::CurrentFile() const
{
    return m_current >= 0 && m_current < Count() ? m_files[m_current] : QString();
}

void TPreviewWindow::Step(int by)
{
    if (Count() == 0)
        return;
    // Moves past either end are ignored, with no wrapping: Next on the last picture does nothing.
    const int next = m_current + by;
    if (next < 0 || next >= Count())
        return;
    m_current = next;
    showCurrent();
}

bool TPreviewWindow::OpenWithDesktopViewer()
{
    const QString file = CurrentFile();
    if (file.isEmpty())
        return false;
    if (Platform::OpenWithShell(file))
        return true;
    // Appended to the caption, so the file's position and path stay visible above the message.
    lblCaption->setText(lblCaption->text() + QStringLiteral("\nThe desktop has no program to open ")
                        + QDir::toNativeSeparators(file) + QLatin1Char('.'));
    return false;
}

void TPreviewWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        Step(-1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        Step(1);
        return;
    case Qt::Key_Home:
        // Home steps back by the current index to reach 0, and End steps forward to Count()-1; on
        // an empty list Step returns at once.
        Step(-m_current);
        return;
    case Qt::Key_End:
        Step(Count() - 1 - m_current);
        return;
    default:
        // Other keys, Escape among them, keep the dialog's own handling.
        QDialog::keyPressEvent(event);
    }
}

void TPreviewWindow::showCurrent()
{
    setWindowTitle(QStringLiteral("Preview - ") + m_itemName);
    btnPrevious->setEnabled(m_current > 0);
    btnNext->setEnabled(m_current >= 0 && m_current < Count() - 1);
    btnOpen->setEnabled(m_current >= 0);
    m_problem.clear();
    // The previous pixmap is cleared first, so a file that fails does not leave the last picture
    // on screen.
    lblPicture->setPixmap(QPixmap());
    if (m_current < 0) {
        m_problem = QStringLiteral("No picture of ") + m_itemName
                    + QStringLiteral(" is there yet: Download or Update fetches them.");
        lblPicture->setText(m_problem);
        lblCaption->clear();
        return;
    }
    const QString file = m_files[m_current];
    // The content decides the decoder: banners are often JPEG bytes under a ".png" name.
    QImageReader reader(file);
    // Format detection from the bytes rather than from the file name's suffix.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    // Caption such as "2 / 5   <path>", with 1-based numbering.
    const QString where = QStringLiteral("%1 / %2   ").arg(m_current + 1).arg(Count()) + QDir::toNativeSeparators(file);
    if (image.isNull()) {
        m_problem = QStringLiteral("This picture cannot be opened: ") + reader.errorString();
        lblPicture->setText(m_problem);
        lblCaption->setText(where);
        return;
    }
    lblPicture->setText(QString());
    lblPicture->setPixmap(QPixmap::fromImage(image));
    // The picture's own pixel size is added, e.g. "(1000 x 562)".
    lblCaption->setText(where + QStringLiteral("   (%1 x %2)").arg(image.width()).arg(image.height()));
}
