#pragma once
// The program's own pictures (SVG in the Qt resources, or their PNG
// renderings where Qt SVG is missing), drawn sharp at any screen scale.

#include <QIcon>
#include <QPixmap>
#include <QWidget>

// An icon from images/<name>.svg.
QIcon ProgramIcon(const QString &name);

// The picture images/<name>.svg at `size` logical pixels for a screen of
// `devicePixelRatio`.
QPixmap ProgramPicture(const QString &name, const QSize &size, qreal devicePixelRatio);

// The window's image list as the on-screen log indexes it (5 info, 6 heading,
// 7 warning, 8 error, 9 wait, 22 detail, 28 waiting); a null icon otherwise.
QIcon ImageListIcon(int index);

// A picture drawn from its vector form at whatever scale the screen has,
// keeping its aspect ratio inside the widget.  A clickable picture shows the
// pointing hand and reports clicks.
class TPicture : public QWidget
{
    Q_OBJECT
public:
    TPicture(const QString &name, const QSize &size, QWidget *parent = nullptr);
    void SetClickable(bool clickable);

    QSize sizeHint() const override { return m_size; }

Q_SIGNALS:
    void Clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_name;
    QSize m_natural;
    QSize m_size;
    bool m_clickable = false;
};
