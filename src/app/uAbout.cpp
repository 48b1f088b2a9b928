/*
 * Builds the About dialog: the program name and version as labels that link to the home page, a
 * read-only description, and a donation picture that opens the donation page when clicked. The
 * layout puts the picture beside the name and version at the top, the description in the middle,
 * and the donation picture and OK button in the bottom row. Both links open through the desktop's
 * default handler, not inside the dialog.
 */
#include "app/uAbout.h"

#include "app/uImages.h"
#include "common/uConst.h"
#include "common/uTools.h"
#include "common/uVersion.h"
#include "common/uToolsGui.h"
#include "platform/uPlatform.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

// The artwork this program fetches is made and shared by the fanart.tv
// community; the About box sends people there.
const QString TfrmAbout::HomePage = QStringLiteral("https://fanart.tv/");
const QString TfrmAbout::DonationPage = QStringLiteral("https://fanart.tv/vip/");

namespace {

// The whole text is one link. The text is HTML-escaped, so a name containing < or & shows as
// written, while the address goes in unchanged. Without openExternalLinks the label only emits
// linkActivated, and the lambda opens the address.
QLabel *linkLabel(const QString &text, const QString &address, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("<a href=\"%1\" style=\"text-decoration:none\">%2</a>")
                                 .arg(address, text.toHtmlEscaped()),
                             parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The shell's "open" verb: the user's browser.
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString &link) { QDesktopServices::openUrl(QUrl(link)); });
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About ") + cAppTitle);
    setWindowIcon(ProgramIcon(QStringLiteral("app")));

    auto *picture = new TPicture(QStringLiteral("app"), QSize(96, 96), this);

    lblName = linkLabel(cAppTitle, HomePage, this);
    QFont nameFont = lblName->font();
    // 1.8 times the label's own size: a 9 pt default becomes 16.2 pt.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.8);
    nameFont.setBold(true);
    lblName->setFont(nameFont);
    // The version in the one form the program writes everywhere.
    const QString version = VersionText() + QStringLiteral(" [") + cBuildTag + QLatin1Char(']');
    lblVersion = linkLabel(version, HomePage, this);

    auto *description = new QPlainTextEdit(this);
    description->setReadOnly(true);
    description->setPlainText(QStringLiteral(
        "Download Artworks for Series, Movies and Music\n"
        "Quor Tools fills the artwork folders of a MediaPortal media centre: clear art, clear logos, "
        "disc art, banners, backgrounds, posters, character art and album covers from fanart.tv, "
        "for TV series, movies, movie collections, music artists and albums.\n"
        "The pictures are made by the fanart.tv community."));
    // Keeps a few lines of the text visible when the dialog is made small; the read-only box
    // scrolls the rest.
    description->setMinimumHeight(110);

    auto *donation = new TPicture(QStringLiteral("donate"), QSize(120, 36), this);
    donation->SetClickable(true);
    donation->setToolTip(QStringLiteral("Support the people who make the pictures"));
    // The lambda captures nothing; it reads the static DonationPage each time it runs.
    connect(donation, &TPicture::Clicked, this, [] { QDesktopServices::openUrl(QUrl(DonationPage)); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *heading = new QVBoxLayout;
    heading->addWidget(lblName);
    heading->addWidget(lblVersion);
    // Pushes the name and version to the top of the row, level with the picture.
    heading->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(12);
    // Stretch factor 1 gives the heading all the width left beside the picture.
    top->addLayout(heading, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(donation);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // The description takes any extra height when the dialog grows; the two rows keep theirs.
    layout->addWidget(description, 1);
    layout->addLayout(bottom);
    resize(460, 320);
    SetupFormLook(this);
}
