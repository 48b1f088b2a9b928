/*
 * Supplies the program's own pictures, drawn by PictureSource, as icons, pixmaps and a widget.
 * Each entry point first calls initResources, which registers the compiled-in resources once per
 * process. ProgramIcon builds a multi-size icon per name and caches it; ProgramPicture draws at
 * device pixels; TPicture redraws its picture at the widget's current size on every paint and,
 * when clickable, emits Clicked on a left-button release inside it.
 */
#include "app/uImages.h"

#include "app/uPictureSource.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>

// Resources of a static library are registered by hand; the macro must not
// stand inside a namespace.
static void initProgramResources()
{
    Q_INIT_RESOURCE(uMain);
}

namespace {

void initResources()
{
    // The lambda runs only on the first call; static local initialisation is thread-safe in C++.
    static const bool done = [] {
        initProgramResources();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QIcon ProgramIcon(const QString &name)
{
    // Never emptied. A name with no picture is cached as an empty icon too, so it is not looked up
    // again.
    static QHash<QString, QIcon> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    initResources();
    QIcon icon;
    if (PictureSource::NaturalSize(name).isValid()) {
        // Every size a menu, a button or the tray asks for at 100 % and 200 %:
        // QIcon picks the nearest, so none is scaled up.
        for (const int side : {16, 20, 24, 32, 40, 48, 64, 96, 128})
            icon.addPixmap(QPixmap::fromImage(PictureSource::Draw(name, QSize(side, side))));
    }
    cache.insert(name, icon);
    return icon;
}

QPixmap ProgramPicture(const QString &name, const QSize &size, qreal devicePixelRatio)
{
    initResources();
    // Drawn at device pixels: 48×48 at ratio 1.5 draws 72×72, and the ratio set below makes the
    // pixmap lay out as 48×48 again.
    const QImage image = PictureSource::Draw(name, (QSizeF(size) * devicePixelRatio).toSize());
    if (image.isNull())
        return QPixmap();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

// Only the listed indexes have a picture; any other gives an empty icon.
QIcon ImageListIcon(int index)
{
    switch (index) {
    case 5:
        return ProgramIcon(QStringLiteral("log-info"));
    case 6:
        return ProgramIcon(QStringLiteral("log-heading"));
    case 7:
        return ProgramIcon(QStringLiteral("log-warning"));
    case 8:
        return ProgramIcon(QStringLiteral("log-error"));
    case 9:
        return ProgramIcon(QStringLiteral("log-wait"));
    case 22:
        return ProgramIcon(QStringLiteral("log-debug"));
    case 28:
        return ProgramIcon(QStringLiteral("log-idle"));
    default:
        return QIcon();
    }
}

TPicture::TPicture(const QString &name, const QSize &size, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size)
{
    initResources();
    m_natural = PictureSource::NaturalSize(name);
    // The layout may shrink the picture to half the asked size: 96×96 to 48×48.
    setMinimumSize(size / 2);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TPicture::SetClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TPicture::paintEvent(QPaintEvent *)
{
    if (!m_natural.isValid() || rect().isEmpty())
        return;
    // As large as the widget allows in the picture's proportions, centred,
    // drawn at the screen's own pixels.
    QRect target(QPoint(), m_natural.scaled(size(), Qt::KeepAspectRatio));
    target.moveCenter(rect().center());
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(PictureSource::Draw(m_name, (QSizeF(target.size()) * ratio).toSize()));
    pixmap.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.drawPixmap(target.topLeft(), pixmap);
}

void TPicture::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the widget is not a click, so a press dragged off the picture cancels it.
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Clicked();
    QWidget::mouseReleaseEvent(event);
}
