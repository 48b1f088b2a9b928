#include "app/uImages.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library are registered by hand; the macro must not
// stand inside a namespace.
static void initProgramResources()
{
    Q_INIT_RESOURCE(uMain);
}

namespace {

QString resourceOf(const QString &name)
{
    return QStringLiteral(":/images/") + name + QStringLiteral(".svg");
}

void initResources()
{
    static const bool done = [] {
        initProgramResources();
        return true;
    }();
    Q_UNUSED(done);
}

QImage render(QSvgRenderer &renderer, const QSize &pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

} // namespace

QIcon ProgramIcon(const QString &name)
{
    static QHash<QString, QIcon> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    initResources();
    QSvgRenderer renderer(resourceOf(name));
    QIcon icon;
    if (renderer.isValid()) {
        // Every size a menu, a button or the tray asks for at 100 % and 200 %:
        // QIcon picks the nearest, so none is scaled up.
        for (const int side : {16, 20, 24, 32, 40, 48, 64, 96, 128})
            icon.addPixmap(QPixmap::fromImage(render(renderer, QSize(side, side))));
    }
    cache.insert(name, icon);
    return icon;
}

QPixmap ProgramPicture(const QString &name, const QSize &size, qreal devicePixelRatio)
{
    initResources();
    QSvgRenderer renderer(resourceOf(name));
    if (!renderer.isValid())
        return QPixmap();
    QPixmap pixmap = QPixmap::fromImage(render(renderer, (QSizeF(size) * devicePixelRatio).toSize()));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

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
    , m_size(size)
{
    initResources();
    m_renderer = new QSvgRenderer(resourceOf(name), this);
    m_renderer->setAspectRatioMode(Qt::KeepAspectRatio);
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
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_renderer->render(&painter, rect());
}

void TPicture::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Clicked();
    QWidget::mouseReleaseEvent(event);
}
