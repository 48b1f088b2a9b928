/*
 * Builds the tabbed settings dialog in code and keeps its controls consistent with one another
 * while the user edits. Every page is a TPageScroll holding columns that stack under each other
 * when the dialog is too narrow; TGrid lays out caption, field and chooser-button rows. Controls
 * carry the object names of the control table in uSettingsControls, because FillSettingsDialog,
 * ReadSettingsDialog and the reaction slots find every widget by that name at run time.
 * FillSettingsDialog writes the settings into a built dialog, accept() refuses OK until folders,
 * numbers and addresses pass, and ReadSettingsDialog writes the controls back into the settings
 * variables. Setting a field's text fires its change slots, so the order in which fields are
 * filled matters.
 */
#include "config/uSettingsDialog.h"

#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "common/uToolsGui.h"
#include "config/uSettings.h"
#include "config/uSettingsControls.h"
#include "platform/uPlatform.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <span>

namespace {

// The page where fanart.tv hands out personal keys.
const QString cPersonalKeyPage = QStringLiteral("https://fanart.tv/get-an-api-key/");

// Serves both as this tab's caption and as the key PageIndex searches for, so the shown caption
// and the lookups stay identical.
const QString cCleanThumbsPage = QStringLiteral("Clean Thumbs");

// Which field a folder button fills, by the button's tag.
struct TTaggedField {
    int tag;
    const char *field;
};
// Maps a folder button's tag, as given to TGrid::Field, to the field the button fills. A tag
// missing here makes edtFolderRightButtonClick do nothing. Tag 300 appears both here, for the
// downloads folder, and as cYoutubeProgramTag; they go to different click handlers, so they do not
// clash.
constexpr TTaggedField cFolderFields[] = {
    {10, "edtSeriesFolder"},       {11, "edtSeriesCDFolder"},     {12, "edtSeriesLogoFolder"},
    {13, "edtSeriesBFolder"},      {14, "edtSeasonCDFolder"},     {15, "edtSeasonBFolder"},
    {16, "edtSeriesCharFolder"},   {20, "edtMoviesFolder"},       {21, "edtMoviesCDFolder"},
    {22, "edtMoviesLogoFolder"},   {23, "edtMoviesBFolder"},      {31, "edtMusicAlbumFolder"},
    {32, "edtAlbumsCoverFolder"},  {40, "edtMusicArtistFolder"},  {41, "edtMusicBannerFolder"},
    {42, "edtMusicFolderF"},       {43, "edtArtistThumbFolder"},  {50, "edtFakeCDSeriesSource"},
    {51, "edtFakeCDMoviesSource"}, {52, "edtFakeCDMusicSource"},  {70, "edtMovieColFolder"},
    {71, "edtMovieColLFolder"},    {72, "edtMovieColBFolder"},    {73, "edtMovieColPFolder"},
    {74, "edtMovieColCFolder"},    {100, "edtDBFolder"},          {101, "edtThumbFolder"},
    {200, "edtGlobalDBsFolder"},   {201, "edtGlobalThumbsFolder"}, {300, "edtYoutubeFolder"},
};
// Tags of the three database-file buttons.
constexpr TTaggedField cDatabaseFields[] = {{1, "edtSeriesDB"}, {2, "edtMoviesDB"}, {3, "edtMusicDB"}};
// edtProgramRightButtonClick fills edtYoutubeProgram for this tag and edtFakeCDProgram for any
// other.
constexpr int cYoutubeProgramTag = 300;

// Returns the first entry with the tag, or nullptr when none has it.
const char *fieldOfTag(std::span<const TTaggedField> fields, int tag)
{
    for (const TTaggedField &field : fields)
        if (field.tag == tag)
            return field.field;
    return nullptr;
}

bool isCatalog(const QString &moviesDatabase)
{
    // Case-insensitive and anywhere in the path: "D:\Films.XML" counts, and so does
    // "films.xml.bak".
    return moviesDatabase.toLower().contains(QStringLiteral(".xml"));
}

// Passed to chooserButton as an int and cast back there; None adds no button.
enum class TFieldButton { None, Folder, Database, Program };

QLabel *note(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text, so a caption containing "<" is never taken for markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPlainTextEdit *helpBox(const char *name, const QString &text)
{
    auto *box = new QPlainTextEdit(text);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    // Read-only and wrapped to the box's width, because the help texts are single long lines.
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return box;
}

QCheckBox *check(const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The caption a number field is named by in messages.
constexpr auto kCaptionProperty = "quorCaption";

// A field for a whole number: the user types digits only (and "-1" where
// "all" is meant), nine at most, so that every number fits.  It is as wide as
// the numbers it usually holds.  A stored value is shown as it is, whatever
// its length: cutting it would change it.
// `caption` names the field in the message about a number out of range.
QLineEdit *numberField(const char *name, int digits, const QString &caption, bool minusOne = false)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    // kept as a property as well: a Qt built without accessibility (the
    // Windows one here) has no accessible names
    edit->setProperty(kCaptionProperty, caption);
#if QT_CONFIG(accessibility)
    edit->setAccessibleName(caption);
#endif
    // The pattern allows up to nine digits, so any accepted text stays within cNumberMax. With
    // minusOne, the alternatives "-1" and a lone "-" are also acceptable, so the user can type the
    // minus first; a lone "-" then fails toInt and takes the row's invalidValue.
    const QString pattern = QStringLiteral("[0-9]{0,9}");
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(minusOne ? QStringLiteral("-1|-|") + pattern : pattern), edit));
    // The width allows max(digits, 3) + 3 zeros: 9 digits give 12 zeros, 2 digits give 6. setText
    // bypasses the validator, so a longer stored value is still shown in full.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QString(std::max(digits, 3) + 3, QLatin1Char('0'))));
    return edit;
}

QSpinBox *spin(const char *name, int minimum, int maximum, const QString &suffix = QString())
{
    auto *box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    // QSpinBox::setValue clamps to this range, so a stored value outside it is shown, and read
    // back, as the nearest bound.
    box->setRange(minimum, maximum);
    if (!suffix.isEmpty())
        box->setSuffix(QLatin1Char(' ') + suffix);
    return box;
}

// A row of widgets with the rest of the row empty.
QWidget *row(std::initializer_list<QWidget *> widgets)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    // The trailing stretch keeps the widgets at their natural width on the left.
    layout->addStretch(1);
    return line;
}

QGroupBox *group(const QString &caption, const char *name = nullptr)
{
    auto *box = new QGroupBox(caption);
    if (name)
        box->setObjectName(QString::fromLatin1(name));
    return box;
}

const QString cMaskHelp = QStringLiteral(
    "Placeholders of the source masks:\n"
    "%id  series: TheTVDB id, movies: IMDb id, albums: MusicBrainz id\n"
    "%nm  title (albums: artist - album)\n"
    "%yo  year, or * when there is none\n"
    "%ys  movies: - and the year, or *\n"
    "%mi  movies: the media centre's movie id\n"
    "%an  albums: artist\n"
    "%al  albums: album\n"
    "*  any text.  Several masks, tried in turn: mask1|mask2");

// A page's scrolling area.  It scrolls vertically only: where the page's
// columns side by side are wider than the room there is (a large font, a
// small screen), they are put one under the other.
class TPageScroll : public QScrollArea
{
public:
    TPageScroll()
    {
        // A resizable widget follows the viewport's width. With the horizontal bar switched off,
        // Arrange must stack the columns when the width is too small, since the page cannot scroll
        // sideways.
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    // Rows of columns that may be stacked.
    void AddColumns(QBoxLayout *columns) { m_columns.append(columns); }

    // Side by side where they fit into `width`, else one under the other.
    void Arrange(int width)
    {
        // Does nothing until a page widget is set and at least one row of columns is registered.
        QWidget *content = widget();
        if (!content || m_columns.isEmpty())
            return;
        // Switches back to side by side before measuring; measuring a stacked layout would give
        // its narrow hint, and the columns would never return to side by side.
        setColumns(QBoxLayout::LeftToRight);
        // The minimum width of the columns side by side decides: wider than `width` means stacking
        // them.
        if (content->minimumSizeHint().width() > width)
            setColumns(QBoxLayout::TopToBottom);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The vertical bar may take its room from the page.
        Arrange(event->size().width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width());
        // Arranging before the base class resizes lets the content's new layout be in place when
        // the viewport adopts the width.
        QScrollArea::resizeEvent(event);
    }

private:
    void setColumns(QBoxLayout::Direction direction)
    {
        for (QBoxLayout *columns : m_columns) {
            // Only columns that change direction are touched, because setDirection invalidates the
            // layout.
            if (columns->direction() != direction)
                columns->setDirection(direction);
        }
        // Activates each layout and then the top one, so that the minimumSizeHint that Arrange
        // reads next reflects the new direction.
        for (QBoxLayout *columns : m_columns)
            columns->activate();
        if (QLayout *top = widget()->layout()) {
            top->invalidate();
            top->activate();
        }
    }

    // The registered rows of columns, in the order the build methods added them.
    QList<QBoxLayout *> m_columns;
};

TPageScroll *pageScroll(QWidget *content)
{
    // Walks up from the page through the viewport to its TPageScroll; nullptr for a widget outside
    // any page.
    for (QWidget *parent = content; parent; parent = parent->parentWidget())
        if (auto *scroll = dynamic_cast<TPageScroll *>(parent))
            return scroll;
    return nullptr;
}

const QString cParameterHelp = QStringLiteral(
    "Placeholders of the parameters:\n"
    "%s  the source picture (full path)\n"
    "%t  the disc picture to make (full path)\n"
    "%mf  the folder of Quor Tools\n"
    "%pf  the folder of the program\n"
    "%rm  the mode: MTV series, MVM movies, MAM albums\n"
    "%ns  the season, or the title and details of a movie or album\n"
    "Without parameters the program gets \"%s\" \"%t\" %rm %ns.");

} // namespace

// ---------------------------------------------------------------------------

TChoiceGroup::TChoiceGroup(const QStringList &captions, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    // Each button's id in the group is its position, so checkedId and button(position) translate
    // directly between positions and buttons.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QRadioButton(captions[i], this);
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch(1);
}

int TChoiceGroup::Position() const
{
    // -1 when no button is checked; ValueFromText then finds -1 outside a Choice row's 0..2 and
    // keeps the stored value.
    return m_group->checkedId();
}

void TChoiceGroup::SetPosition(int position)
{
    // A position with a button is checked; other positions fall through to uncheck all.
    if (QAbstractButton *button = m_group->button(position)) {
        button->setChecked(true);
        return;
    }
    // None chosen: a stored value outside the list stays as it is unless the
    // user picks one.
    m_group->setExclusive(false);
    for (QAbstractButton *button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}

// ---------------------------------------------------------------------------

// A group's grid: caption, field, button.
struct TfrmSettings::TGrid {
    // The dialog that owns the chooser buttons and the change slots.
    TfrmSettings *form;
    QGridLayout *layout;
    // The next free grid row; every Add, Under and Field increments it, and callers use row - 1 to
    // place a widget beside the last field.
    int row = 0;

    // On a group box, or on a plain widget (which then has no margins of its own).
    TGrid(TfrmSettings *owner, QWidget *box)
        : form(owner)
        , layout(new QGridLayout(box))
    {
        // Column 1 holds the fields and takes all extra width; the captions in column 0 and the
        // buttons in column 2 keep their own widths.
        layout->setColumnStretch(1, 1);
        // A group box brings its own frame margins. A plain widget sits inside another layout, so
        // extra margins would indent it twice.
        if (!qobject_cast<QGroupBox *>(box))
            layout->setContentsMargins(0, 0, 0, 0);
    }

    // A text field with its caption and, for folders, databases and
    // programs, the button on its right that chooses one.
    QLineEdit *Field(const QString &caption, const char *name, TFieldButton button = TFieldButton::None, int tag = 0)
    {
        auto *edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        // The tag is kept as a property, which the chooser button also carries.
        edit->setProperty("tag", tag);
        if (caption.isEmpty())
            Under(edit);
        else
            Add(caption, edit, button == TFieldButton::None ? 2 : 1);
        if (button != TFieldButton::None)
            layout->addWidget(form->chooserButton(edit, int(button), tag), row - 1, 2);
        // Path fields, meaning those with a button or a tag, get their tooltip kept equal to their
        // text. For edtSeriesCDFolder and edtSeriesBFolder, the same slot also derives the season
        // folders.
        if (button != TFieldButton::None || tag != 0) {
            // edtGlobalChange: a path field's hint is its text
            TfrmSettings *owner = form;
            QObject::connect(edit, &QLineEdit::textChanged, owner, [owner, edit] { owner->edtGlobalChange(edit); });
        }
        return edit;
    }

    // A field the user does not type into (derived folders, previews).
    QLineEdit *Shown(const QString &caption, const char *name, int tag = 0)
    {
        // Built like any field, tag included, then made read-only; setText still changes it, which
        // the derived folders and previews rely on.
        QLineEdit *edit = Field(caption, name, TFieldButton::None, tag);
        edit->setReadOnly(true);
        return edit;
    }

    // A row: the caption, then `widget` over `columns` columns.
    void Add(const QString &caption, QWidget *widget, int columns = 2)
    {
        // A caption label in column 0, and the widget from column 1 over `columns` columns.
        layout->addWidget(new QLabel(caption), row, 0);
        layout->addWidget(widget, row, 1, 1, columns);
        ++row;
    }

    // A row of its own, from the left edge.
    void Add(QWidget *widget)
    {
        // Spans all three columns, for switches and rows that need the full width.
        layout->addWidget(widget, row, 0, 1, 3);
        ++row;
    }

    // A row below the fields, without a caption of its own.
    void Under(QWidget *widget)
    {
        // Starts in the field column, so that it lines up under the fields above.
        layout->addWidget(widget, row, 1, 1, 2);
        ++row;
    }
};

QToolButton *TfrmSettings::chooserButton(QLineEdit *edit, int kind, int tag)
{
    auto *button = new QToolButton;
    // The button is named after its field plus "Button", which keeps button names unique and tied
    // to their field.
    button->setObjectName(edit->objectName() + QStringLiteral("Button"));
    button->setProperty("tag", tag);
    switch (static_cast<TFieldButton>(kind)) {
    case TFieldButton::Folder:
        button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        button->setToolTip(QStringLiteral("Choose a folder"));
        // Each lambda captures its tag, so one handler per chooser kind serves every field of that
        // kind through the tag tables.
        connect(button, &QToolButton::clicked, this, [this, tag] { edtFolderRightButtonClick(tag); });
        break;
    case TFieldButton::Database:
        button->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
        button->setToolTip(QStringLiteral("Choose a database file"));
        connect(button, &QToolButton::clicked, this, [this, tag] { edtDBRightButtonClick(tag); });
        break;
    case TFieldButton::Program:
        button->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
        button->setToolTip(QStringLiteral("Choose a program"));
        connect(button, &QToolButton::clicked, this, [this, tag] { edtProgramRightButtonClick(tag); });
        break;
    case TFieldButton::None:
        break;
    }
    return button;
}

TfrmSettings::TfrmSettings(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    // Pages is created before the build methods, which add their tabs to it in the order shown;
    // that order is the tab order.
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // The reaction slots find widgets by name when a signal fires, so a control built on a later
    // page is found as long as it exists by then. Before it exists, setShown does nothing and
    // updateFakeSourcePreviews skips.
    buildFanartPage();
    buildAdditionalPage();
    buildFakeCDPage();
    buildYoutubePage();
    buildCleanPage();
    buildAutomationPage();
    buildGlobalPage();
    buildServicesPage();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("Buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSettings::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmSettings::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages, 1);
    layout->addWidget(buttons);

    // FormCreate
    SetupFormLook(this);
    // Opens on the first tab whatever the build methods left current.
    Pages->setCurrentIndex(0);
    // The cleaning tab stays hidden until cbCleanSupport is checked; its toggled connection shows
    // the tab, also when FillSettingsDialog checks the box.
    Pages->setTabVisible(PageIndex(cCleanThumbsPage), false);
    // Without a screen, FitToScreen receives an invalid rectangle and neither bounds the size nor
    // clamps the position.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen();
    FitToScreen(screen ? screen->availableGeometry() : QRect());
}

QWidget *TfrmSettings::addPage(const char *name, const QString &caption)
{
    // Each page scrolls, vertically only, when a large font or a small screen
    // leaves it too little room; the buttons stay in view.  Above the
    // scrolling part a page may have a header that stays in view too.
    auto *holder = new QWidget;
    // The holder carries the page's name and the scroll area carries the name plus "Scroll";
    // PageScroll finds the scroll area by exactly that pair.
    holder->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new TPageScroll;
    scroll->setObjectName(QString::fromLatin1(name) + QStringLiteral("Scroll"));
    auto *page = new QWidget;
    scroll->setWidget(page);
    layout->addWidget(scroll, 1);
    Pages->addTab(holder, caption);
    // Returns the inner widget, on which the caller puts its layout; the holder and the scroll
    // area stay out of the caller's hands.
    return page;
}

void TfrmSettings::setPageHeader(QWidget *page, QWidget *header)
{
    // The page's TPageScroll; the header goes into that scroll area's parent, the holder, and not
    // into the page.
    TPageScroll *scroll = pageScroll(page);
    // Set in from the page's edges as the scrolling part's groups are.
    auto *frame = new QWidget;
    auto *layout = new QVBoxLayout(frame);
    // A negative pixel metric means the style leaves the margins to the layout, so the frame then
    // has none. The bottom margin is 0 so that the header sits directly above the scrolling part.
    const QMargins margins = style()->pixelMetric(QStyle::PM_LayoutLeftMargin) >= 0
                                 ? QMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin),
                                            style()->pixelMetric(QStyle::PM_LayoutTopMargin),
                                            style()->pixelMetric(QStyle::PM_LayoutRightMargin), 0)
                                 : QMargins();
    layout->setContentsMargins(margins);
    layout->addWidget(header);
    // Inserted at index 0 of the holder's layout, above the scroll area, so the header never
    // scrolls out of view.
    static_cast<QVBoxLayout *>(scroll->parentWidget()->layout())->insertWidget(0, frame);
}

void TfrmSettings::stackableColumns(QWidget *page, QBoxLayout *columns)
{
    // The page must already sit in a TPageScroll, meaning it must come from addPage.
    pageScroll(page)->AddColumns(columns);
}

QScrollArea *TfrmSettings::PageScroll(int page) const
{
    QWidget *holder = Pages->widget(page);
    // nullptr for an index with no page; otherwise the child named after the holder plus "Scroll".
    return holder ? holder->findChild<QScrollArea *>(holder->objectName() + QStringLiteral("Scroll")) : nullptr;
}

void TfrmSettings::FitToScreen(const QRect &available)
{
    QSize content;
    for (int page = 0; page < Pages->count(); ++page) {
        QScrollArea *scroll = PageScroll(page);
        // Each page with its columns side by side, as far as they go.
        static_cast<TPageScroll *>(scroll)->Arrange(QWIDGETSIZE_MAX);
        QSize size = scroll->widget()->sizeHint();
        // The holder's other direct children, which are the header frames, are added below the
        // scrolling part with the layout's spacing; the width is the wider of the two.
        for (QWidget *other : Pages->widget(page)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (other != scroll)
                size = QSize(std::max(size.width(), other->sizeHint().width()),
                             size.height() + Pages->widget(page)->layout()->spacing() + other->sizeHint().height());
        // The largest page in each direction decides, so no tab needs scrolling where the screen
        // has room.
        content = content.expandedTo(size);
    }
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QMargins margins = layout()->contentsMargins();
    // Wide enough for paths where the screen allows it.
    QSize wanted = content.expandedTo(QSize(1180, 0))
                   + QSize(margins.left() + margins.right() + frame + 4,
                           margins.top() + margins.bottom() + frame + 4 + Pages->tabBar()->sizeHint().height()
                               + layout()->spacing() + findChild<QDialogButtonBox *>()->sizeHint().height());
    if (available.isValid()) {
        // The window frame and title take room the geometry does not count.
        wanted = wanted.boundedTo(available.size() - QSize(16, 48));
        // The pages scroll; the dialog itself never needs more than the room
        // for the tabs, a little of a page and the buttons.
        setMinimumSize(minimumSizeHint().boundedTo(wanted));
    }
    resize(wanted);
    // Kept for showEvent, which keeps the shown dialog inside this area.
    m_available = available;
}

void TfrmSettings::showEvent(QShowEvent *event)
{
    // The base class runs first, so that frameGeometry reflects the position the window system
    // chose.
    QDialog::showEvent(event);
    // Placed over its parent, the dialog may reach past the screen's edge.
    if (!m_available.isValid())
        return;
    // Right and bottom are clamped first, then left and top, so on a dialog larger than the area
    // the top-left corner, and with it the title bar, stays reachable. Example: a frame from 1200
    // to 1700 on an area ending at 1599 moves to start at 1099.
    QRect frame = frameGeometry();
    frame.moveRight(std::min(frame.right(), m_available.right()));
    frame.moveBottom(std::min(frame.bottom(), m_available.bottom()));
    frame.moveLeft(std::max(frame.left(), m_available.left()));
    frame.moveTop(std::max(frame.top(), m_available.top()));
    // Moves only when the clamping changed something, so a dialog already inside the area keeps
    // its place.
    if (frame.topLeft() != frameGeometry().topLeft())
        move(frame.topLeft());
}

int TfrmSettings::PageIndex(const QString &caption) const
{
    // Compares the full tab text exactly; -1 when no tab has it.
    for (int page = 0; page < Pages->count(); ++page)
        if (Pages->tabText(page) == caption)
            return page;
    return -1;
}

void TfrmSettings::buildFanartPage()
{
    QWidget *page = addPage("tsFanart", QStringLiteral("Fanart.TV"));
    auto *layout = new QVBoxLayout(page);

    QGroupBox *global = group(QStringLiteral("DBs && Thumbs"));
    TGrid globals(this, global);
    // Both global folder fields get tags, and through them the tooltip slot; their own change
    // slots are connected at the end of this method.
    QLineEdit *dbs = globals.Field(QStringLiteral("Databases:"), "edtGlobalDBsFolder", TFieldButton::Folder, 200);
    QLineEdit *thumbs = globals.Field(QStringLiteral("Thumbs:"), "edtGlobalThumbsFolder", TFieldButton::Folder, 201);
    btnFill = new QToolButton;
    btnFill->setObjectName(QStringLiteral("btnFill"));
    btnFill->setText(QStringLiteral("FILL"));
    btnFill->setToolTip(QStringLiteral("Propose the databases and picture folders of the media centre's standard layout"));
    // The tag records the fill mode that a click on the main part of the button runs.
    btnFill->setProperty("tag", int(TFillMode::All));
    // A click on the button's main part runs Fill(All), while its arrow opens the menu of the
    // three modes.
    btnFill->setPopupMode(QToolButton::MenuButtonPopup);
    // Expands vertically so that the button fills both rows it spans at column 3.
    btnFill->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    btnFill->setMinimumWidth(btnFill->fontMetrics().horizontalAdvance(QStringLiteral("FILL")) * 3);
    FillMenu = new QMenu(btnFill);
    FillMenu->setObjectName(QStringLiteral("FillMenu"));
    mnuFillAll = FillMenu->addAction(QStringLiteral("Fill all"));
    mnuFillEmpty = FillMenu->addAction(QStringLiteral("Fill empty"));
    mnuFillNotEmpty = FillMenu->addAction(QStringLiteral("Fill not empty"));
    const std::pair<QAction *, TFillMode> fills[] = {
        {mnuFillAll, TFillMode::All}, {mnuFillEmpty, TFillMode::Empty}, {mnuFillNotEmpty, TFillMode::NotEmpty}};
    // Each action carries its mode as a tag and runs Fill with that same mode.
    for (const auto &[action, mode] : fills) {
        action->setProperty("tag", int(mode));
        connect(action, &QAction::triggered, this, [this, mode] { Fill(mode); });
    }
    mnuFillAll->setObjectName(QStringLiteral("mnuFillAll"));
    mnuFillEmpty->setObjectName(QStringLiteral("mnuFillEmpty"));
    mnuFillNotEmpty->setObjectName(QStringLiteral("mnuFillNotEmpty"));
    btnFill->setMenu(FillMenu);
    connect(btnFill, &QToolButton::clicked, this, [this] { Fill(TFillMode::All); });
    globals.layout->addWidget(btnFill, 0, 3, 2, 1);
    // The folders and FILL stay in view while the kinds below scroll.
    setPageHeader(page, global);

    auto *kinds = new QHBoxLayout;
    QGroupBox *series = group(QStringLiteral("Series"));
    TGrid s(this, series);
    s.Add(row({check("cbSeries", QStringLiteral("Download")), check("cbSeriesRandom", QStringLiteral("Random")),
               check("cbSeriesHD", QStringLiteral("HD"))}));
    s.Field(QStringLiteral("Database:"), "edtSeriesDB", TFieldButton::Database, 1);
    s.Field(QStringLiteral("ClearArt:"), "edtSeriesFolder", TFieldButton::Folder, 10);
    s.Field(QStringLiteral("ClearLogo:"), "edtSeriesLogoFolder", TFieldButton::Folder, 12);
    s.Field(QStringLiteral("CDArt:"), "edtSeriesCDFolder", TFieldButton::Folder, 11);
    s.Field(QStringLiteral("Banner:"), "edtSeriesBFolder", TFieldButton::Folder, 13);
    // derived from the series folders, or chosen with their buttons
    s.Field(QStringLiteral("Season CDArt:"), "edtSeasonCDFolder", TFieldButton::Folder, 14)->setReadOnly(true);
    s.Field(QStringLiteral("Season Banner:"), "edtSeasonBFolder", TFieldButton::Folder, 15)->setReadOnly(true);
    // A stretch below the last row keeps the rows at the top when the three groups get equal
    // heights.
    s.layout->setRowStretch(s.row, 1);
    kinds->addWidget(series, 1);

    QGroupBox *movies = group(QStringLiteral("Movies"));
    TGrid m(this, movies);
    m.Add(row({check("cbMovies", QStringLiteral("Download")), check("cbMoviesRandom", QStringLiteral("Random")),
               check("cbMoviesHD", QStringLiteral("HD"))}));
    // cbMoviesMP is shown only when the databases folder holds its database;
    // edtGlobalDBsFolderChange and FillSettingsDialog decide that.
    m.Add(row({check("cbMoviesMP", QStringLiteral("Use MovingPictures DB"))}));
    // cbMyFilmsSupport has no setting of its own. FillSettingsDialog derives it from MoviesDB
    // being a catalog path, and its clicks change edtMoviesDB.
    m.Add(row({check("cbMyFilmsSupport", QStringLiteral("Use MyFilms DB")),
               check("cbAddMyVideo", QStringLiteral("Add info from MyVideo"))}));
    m.Field(QStringLiteral("Database:"), "edtMoviesDB", TFieldButton::Database, 2);
    m.Field(QStringLiteral("ClearArt:"), "edtMoviesFolder", TFieldButton::Folder, 20);
    m.Field(QStringLiteral("ClearLogo:"), "edtMoviesLogoFolder", TFieldButton::Folder, 22);
    m.Field(QStringLiteral("CDArt:"), "edtMoviesCDFolder", TFieldButton::Folder, 21);
    m.Field(QStringLiteral("Banner:"), "edtMoviesBFolder", TFieldButton::Folder, 23);
    m.layout->setRowStretch(m.row, 1);
    kinds->addWidget(movies, 1);

    QGroupBox *music = group(QStringLiteral("Music"));
    TGrid u(this, music);
    u.Add(row({check("cbMusic", QStringLiteral("Download")), check("cbMusicRandom", QStringLiteral("Random")),
               check("cbMusicHD", QStringLiteral("HD"))}));
    u.Add(row({check("cbAlbumsFromTracks", QStringLiteral("Albums from track list")),
               check("cbMusicMVC", QStringLiteral("Add Info from MVCentral"))}));
    u.Add(row({check("cbMusicAddArtist", QStringLiteral("Select All Artists (Album Artists and Artists)"))}));
    u.Field(QStringLiteral("Database:"), "edtMusicDB", TFieldButton::Database, 3);
    u.Field(QStringLiteral("ClearArt:"), "edtMusicArtistFolder", TFieldButton::Folder, 40);
    u.Field(QStringLiteral("Banner:"), "edtMusicBannerFolder", TFieldButton::Folder, 41);
    u.Field(QStringLiteral("Backgrounds:"), "edtMusicFolderF", TFieldButton::Folder, 42);
    // minusOne admits "-1", the "all" value that the MusicBackCount row accepts.
    QLineEdit *count = numberField("edtMusicFACount", 3, QStringLiteral("Backgrounds per artist"), true);
    count->setToolTip(QStringLiteral("Backgrounds per artist at most; -1: all"));
    auto *all = new QToolButton;
    all->setObjectName(QStringLiteral("edtMusicFACountButton"));
    all->setText(QStringLiteral("All"));
    all->setToolTip(QStringLiteral("Download All"));
    // "-1" is inside the row's range, -1 up to cNumberMax, so it is stored as typed.
    connect(all, &QToolButton::clicked, this, [count] { count->setText(QStringLiteral("-1")); }); // edtMusicFACountRightButtonClick
    u.Under(row({new QLabel(QStringLiteral("At most")), count, new QLabel(QStringLiteral("per artist")), all}));
    u.Add(row({check("cbMusicArtist", QStringLiteral("Download Artists thumbs -->"))}));
    // A derived folder that no setting stores; edtGlobalThumbsFolderChange writes it from the
    // thumbs folder.
    u.Shown(QStringLiteral("Artist thumbs:"), "edtArtistThumbFolder", 43);
    u.Field(QStringLiteral("Album CDArt:"), "edtMusicAlbumFolder", TFieldButton::Folder, 31);
    u.Add(row({check("cbMusicAlbumCover", QStringLiteral("Download Album Covers"))}));
    u.Shown(QStringLiteral("Album covers:"), "edtAlbumsCoverFolder", 32);
    u.layout->setRowStretch(u.row, 1);
    kinds->addWidget(music, 1);
    layout->addLayout(kinds, 1);
    // Registered after being added to the page, so the three kinds stack when the page is narrow.
    stackableColumns(page, kinds);

    connect(dbs, &QLineEdit::textChanged, this, &TfrmSettings::edtGlobalDBsFolderChange);
    connect(thumbs, &QLineEdit::textChanged, this, &TfrmSettings::edtGlobalThumbsFolderChange);
    // clicked fires only on the user's click, never on setChecked, so when fill code sets these
    // switches it does not rewrite the movie database field.
    connect(findChild<QCheckBox *>(QStringLiteral("cbMoviesMP")), &QCheckBox::clicked, this, &TfrmSettings::cbMoviesMPClick);
    connect(findChild<QCheckBox *>(QStringLiteral("cbMyFilmsSupport")), &QCheckBox::clicked, this,
            &TfrmSettings::cbMyFilmsSupportClick);
    // The request to choose a catalog is shown in the empty field, never
    // written into it: OK would store it as the movie database.
    connect(findChild<QCheckBox *>(QStringLiteral("cbMyFilmsSupport")), &QCheckBox::toggled, this,
            [this](bool on) { field("edtMoviesDB")->setPlaceholderText(on ? cSelectMyFilms : QString()); });
    // cbMusicAddArtist applies only with albums taken from tracks. toggled fires only on a change,
    // hence the explicit initial state on the next line.
    QCheckBox *fromTracks = findChild<QCheckBox *>(QStringLiteral("cbAlbumsFromTracks"));
    connect(fromTracks, &QCheckBox::toggled, this, [this](bool on) { control(QStringLiteral("cbMusicAddArtist"))->setEnabled(on); });
    control(QStringLiteral("cbMusicAddArtist"))->setEnabled(fromTracks->isChecked());
    // A catalog path in edtMoviesDB hides cbMovieCollection. The switch is built on the next page,
    // so setShown finds it only once it exists; hiding leaves the switch's state alone, and
    // ReadSettingsDialog clears MoviesCollections for a catalog.
    connect(field("edtMoviesDB"), &QLineEdit::textChanged, this,
            [this](const QString &text) { setShown("cbMovieCollection", !isCatalog(text)); });
}

void TfrmSettings::buildAdditionalPage()
{
    QWidget *page = addPage("tsFanartAdditional", QStringLiteral("Fanart.TV (Additional)"));
    auto *layout = new QHBoxLayout(page);

    QGroupBox *collections = group(QStringLiteral("Movies Collections"));
    TGrid c(this, collections);
    c.Add(row({check("cbMovieCollection", QStringLiteral("Download")),
               check("cbMovieCollectionRandom", QStringLiteral("Random")),
               check("cbMovieCollectionHD", QStringLiteral("HD"))}));
    c.Field(QStringLiteral("ClearArt:"), "edtMovieColFolder", TFieldButton::Folder, 70);
    c.Field(QStringLiteral("ClearLogo:"), "edtMovieColLFolder", TFieldButton::Folder, 71);
    c.Field(QStringLiteral("Banner:"), "edtMovieColBFolder", TFieldButton::Folder, 72);
    c.Field(QStringLiteral("Poster:"), "edtMovieColPFolder", TFieldButton::Folder, 73);
    c.Field(QStringLiteral("CDArt:"), "edtMovieColCFolder", TFieldButton::Folder, 74);
    c.layout->setRowStretch(c.row, 1);
    layout->addWidget(collections, 1);

    auto *right = new QVBoxLayout;
    QGroupBox *series = group(QStringLiteral("Series"));
    TGrid s(this, series);
    s.Field(QStringLiteral("CharacterArt:"), "edtSeriesCharFolder", TFieldButton::Folder, 16);
    right->addWidget(series);
    QGroupBox *music = group(QStringLiteral("Music"));
    TGrid u(this, music);
    // No tag and no button, so unlike the path fields this one keeps no tooltip of its text.
    QLineEdit *separator = u.Field(QStringLiteral("Between artist and album:"), "edtSeparator");
    separator->setToolTip(QStringLiteral("The text between an artist's and an album's name in album names"));
    right->addWidget(music);
    right->addStretch(1);
    layout->addLayout(right, 1);
    // The page's own top layout is registered, so the collections group and the right column stack
    // under each other when narrow.
    stackableColumns(page, layout);
}

void TfrmSettings::buildFakeCDPage()
{
    QWidget *page = addPage("tsFakeCD", QStringLiteral("Fake CDArt"));
    auto *outer = new QVBoxLayout(page);
    QGroupBox *fake = group(QStringLiteral("Fake CD Art"));
    auto *columns = new QHBoxLayout(fake);
    auto *left = new QVBoxLayout;
    auto *programBox = new QWidget;
    // A plain widget, so this grid has no margins of its own and lines up with the group box below
    // it.
    TGrid p(this, programBox);
    // One switch a line: side by side they need more width than a small
    // screen gives with the system's fonts.
    p.Add(check("cbFakeCD", QStringLiteral("Try to create fake CD art from Fanart pictures")));
    p.Add(check("cbFakeCDIgnore", QStringLiteral("Ignore FakeCD on Update")));
    // Tag 0 makes the program chooser fill edtFakeCDProgram. Having a button also connects the
    // tooltip slot.
    QLineEdit *program = p.Field(QStringLiteral("Program:"), "edtFakeCDProgram", TFieldButton::Program, 0);
    QLineEdit *parameters = p.Field(QStringLiteral("Parameters:"), "edtFakeParameter");
    // A read-only preview of the command line built from program and parameters; no setting stores
    // it.
    p.Shown(QStringLiteral("Command line:"), "edtFakeCommandPreview");
    left->addWidget(programBox);

    QGroupBox *useFor = group(QStringLiteral("Use for:"));
    TGrid u(this, useFor);
    u.Add(row({check("cbFakeCDSeries", QStringLiteral("Series")), check("cbFakeCDSeasons", QStringLiteral("Seasons")),
               check("cbFakeCDSeasonsRand", QStringLiteral("Random"))}));
    u.Field(QStringLiteral("Source:"), "edtFakeCDSeriesSource", TFieldButton::Folder, 50);
    u.Field(QStringLiteral("Mask:"), "edtFakeCDSeriesMask");
    // An empty caption puts the preview under the mask field, in the field column.
    u.Shown(QString(), "edtFakeCDSeriesPreview");
    u.Add(check("cbFakeCDMovies", QStringLiteral("Movies")));
    u.Add(check("cbFakeAddMovie", QStringLiteral("Hand over the title and the year")));
    u.Field(QStringLiteral("Source:"), "edtFakeCDMoviesSource", TFieldButton::Folder, 51);
    u.Field(QStringLiteral("Mask:"), "edtFakeCDMoviesMask");
    u.Shown(QString(), "edtFakeCDMoviesPreview");
    u.Add(check("cbFakeCDMusic", QStringLiteral("Music")));
    u.Add(check("cbFakeCDMusicAlt", QStringLiteral("Nothing found: try the other music picture folder")));
    u.Field(QStringLiteral("Source:"), "edtFakeCDMusicSource", TFieldButton::Folder, 52);
    u.Field(QStringLiteral("Mask:"), "edtFakeCDMusicMask");
    u.Shown(QString(), "edtFakeCDMusicPreview");
    left->addWidget(useFor);
    left->addStretch(1);
    // The switches and fields take three parts of the width, the help texts two.
    columns->addLayout(left, 3);

    auto *help = new QVBoxLayout;
    help->addWidget(helpBox("memFakeMaskHelp", cMaskHelp), 1);
    help->addWidget(helpBox("memFakeParameterHelp", cParameterHelp), 1);
    columns->addLayout(help, 2);
    outer->addWidget(fake, 1);
    stackableColumns(page, columns);

    // Both fields feed the command preview, which therefore follows every keystroke.
    for (QLineEdit *edit : {program, parameters})
        connect(edit, &QLineEdit::textChanged, this, &TfrmSettings::edtFakeHint);
    // A change in any source or mask redraws all three previews. The thumbs folder also takes
    // part, through edtGlobalThumbsFolderChange.
    for (const char *name : {"edtFakeCDSeriesSource", "edtFakeCDSeriesMask", "edtFakeCDMoviesSource",
                             "edtFakeCDMoviesMask", "edtFakeCDMusicSource", "edtFakeCDMusicMask"})
        connect(field(name), &QLineEdit::textChanged, this, &TfrmSettings::updateFakeSourcePreviews);
    QCheckBox *seasons = findChild<QCheckBox *>(QStringLiteral("cbFakeCDSeasons"));
    // The random switch is shown only with seasons on; hiding does not uncheck it, so its stored
    // value survives.
    connect(seasons, &QCheckBox::toggled, this, [this](bool on) { setShown("cbFakeCDSeasonsRand", on); });
    setShown("cbFakeCDSeasonsRand", seasons->isChecked());
    // The preview slots run only on a change, so they run once here to fill the previews for the
    // empty fields.
    edtFakeHint();
    updateFakeSourcePreviews();
}

void TfrmSettings::buildYoutubePage()
{
    QWidget *page = addPage("tsYoutube", QStringLiteral("Youtube"));
    auto *outer = new QVBoxLayout(page);
    QGroupBox *youtube = group(QStringLiteral("Last.FM|Youtube"));
    auto *columns = new QHBoxLayout(youtube);

    auto *leftBox = new QWidget;
    TGrid l(this, leftBox);
    // Tag 300 sends the program chooser to this field; the folder button two rows down uses 300
    // through cFolderFields.
    l.Field(QStringLiteral("Program:"), "edtYoutubeProgram", TFieldButton::Program, cYoutubeProgramTag);
    l.Field(QStringLiteral("Parameters:"), "edtYoutubeParameter");
    l.Field(QStringLiteral("Folder:"), "edtYoutubeFolder", TFieldButton::Folder, 300);
    l.Field(QStringLiteral("File mask:"), "edtYoutubeMask");
    l.Shown(QStringLiteral("File:"), "edtYoutubeFilePreview");
    l.Shown(QStringLiteral("Command line:"), "edtYoutubeCommandPreview");
    l.Add(check("cbYoutube", QStringLiteral("Download Youtube video")));
    l.Add(check("cbYoutubeCorrect", QStringLiteral("Auto correct artist")));
    l.Add(check("cbYoutubeUpdate", QStringLiteral("Auto update")));
    l.Add(check("cbYoutubeDefDownload", QStringLiteral("Download clips for new artists")));
    // 1 to 500 MB, the same range as the YoutubeSmallSize row; the spin box clamps any value to
    // it.
    l.Add(row({check("cbYouTubeSmallDelete", QStringLiteral("Delete, if size less then:")),
               spin("edtYouTubeSmallSize", 1, 500, QStringLiteral("MB"))}));
    // Two digits of width for a field whose row accepts 1 to 99.
    l.Add(QStringLiteral("Attempts per video:"), row({numberField("edtYouTubeMaxAttempts", 2, QStringLiteral("Attempts per video"))}));
    l.layout->setRowStretch(l.row, 1);
    columns->addWidget(leftBox, 3);

    auto *right = new QVBoxLayout;
    QGroupBox *audioDB = group(QStringLiteral("AudioDB"));
    TGrid a(this, audioDB);
    a.Add(check("cbYoutubeADB", QStringLiteral("Videos listed at TheAudioDB")));
    a.Add(QStringLiteral("Tracks per artist (0: all):"), row({numberField("edtYoutubeADBMax", 4, QStringLiteral("AudioDB: Tracks per artist"))}));
    a.Add(check("cbYoutubeADBCover", QStringLiteral("Download cover for videos")));
    a.Add(check("cbYouTubeADBUAlready", QStringLiteral("Download again when a newer video appears")));
    right->addWidget(audioDB);

    QGroupBox *lastFM = group(QStringLiteral("Last.FM"));
    auto *lastLayout = new QVBoxLayout(lastFM);
    QGroupBox *top = group(QStringLiteral("Top Tracks"));
    TGrid t(this, top);
    t.Add(check("cbYoutubeTopTracks", QStringLiteral("Top tracks of each artist")));
    t.Add(QStringLiteral("Tracks per artist:"), row({numberField("edtYoutubeMax", 4, QStringLiteral("Top Tracks: Tracks per artist"))}));
    t.Add(QStringLiteral("Play count, at least:"), row({numberField("edtYoutubePlayCount", 9, QStringLiteral("Play count, at least"))}));
    t.Add(QStringLiteral("Listeners, at least:"), row({numberField("edtYoutubeListeners", 9, QStringLiteral("Listeners, at least"))}));
    t.Add(check("cbYouTubeUAlready", QStringLiteral("Download again when a newer video appears")));
    lastLayout->addWidget(top);
    QGroupBox *similar = group(QStringLiteral("Similar artists"));
    TGrid m(this, similar);
    m.Add(check("cbYoutubeSimilar", QStringLiteral("Download similar artists")));
    m.Add(QStringLiteral("Artists, at most:"), row({numberField("edtYoutubeSimilarMax", 4, QStringLiteral("Similar artists, at most"))}));
    m.Add(QStringLiteral("Similarity in %, at least:"), row({numberField("edtYoutubeSimilarPerc", 3, QStringLiteral("Similarity in %, at least"))}));
    lastLayout->addWidget(similar);
    right->addWidget(lastFM);
    right->addStretch(1);
    columns->addLayout(right, 2);
    outer->addWidget(youtube, 1);
    stackableColumns(page, columns);

    // The file and command previews depend on all four fields, so each of them triggers the
    // update.
    for (const char *name : {"edtYoutubeProgram", "edtYoutubeParameter", "edtYoutubeFolder", "edtYoutubeMask"})
        connect(field(name), &QLineEdit::textChanged, this, &TfrmSettings::edtYoutubeChange);
    // Any number above 100 typed into the similarity field is cut back to 100 as it is typed.
    connect(field("edtYoutubeSimilarPerc"), &QLineEdit::textChanged, this, &TfrmSettings::edtYoutubeSimilarPercChange);
    edtYoutubeChange();
}

void TfrmSettings::buildCleanPage()
{
    // Built like the other pages but hidden by the constructor until cbCleanSupport is checked.
    QWidget *page = addPage("tsCleanThumbs", cCleanThumbsPage);
    auto *layout = new QVBoxLayout(page);
    // The cleaning's own folders, named so they are not taken for the
    // general page's "Databases" and "Thumbs" (FILL proposes those).
    QGroupBox *clean = group(QStringLiteral("Folders of the cleaning"));
    TGrid c(this, clean);
    c.Field(QStringLiteral("Read the databases in:"), "edtDBFolder", TFieldButton::Folder, 100);
    c.Field(QStringLiteral("Clean the thumbs in:"), "edtThumbFolder", TFieldButton::Folder, 101);
    layout->addWidget(clean);
    QGroupBox *thumbs = group(QStringLiteral("What is deleted"));
    TGrid t(this, thumbs);
    // The age field's row accepts 5 to 1000 days, and accept() refuses a typed value outside that
    // range.
    t.Add(row({check("cbDeleteOld", QStringLiteral("Delete files older than")), numberField("edtFileAge", 4, QStringLiteral("Delete files older than ... days")),
               new QLabel(QStringLiteral("days."))}));
    t.Add(note(QStringLiteral("Pictures, Trakt, OnlineVideos, Youtube.fm, Rockstar")));
    t.Add(check("cbCorrupt", QStringLiteral("Delete corrupted thumbs")));
    layout->addWidget(thumbs);
    layout->addStretch(1);
}

void TfrmSettings::buildAutomationPage()
{
    QWidget *page = addPage("tsAutomation", QStringLiteral("Automation"));
    // Three columns of groups, stacked where the page is too narrow.
    auto *columns = new QHBoxLayout(page);
    // Three column layouts; every page's groups are spread over them below.
    QVBoxLayout *column[3];
    for (QVBoxLayout *&each : column) {
        each = new QVBoxLayout;
        columns->addLayout(each, 1);
    }
    // Positions 0, 1 and 2 are exactly the values of the Choice rows SProcess, MProcess,
    // MCProcess, MAProcess and MAAProcess, whose offset is 0.
    const QStringList process = {QStringLiteral("None"), QStringLiteral("Download"), QStringLiteral("Update")};
    const auto choice = [&process](const char *name) {
        auto *group = new TChoiceGroup(process);
        group->setObjectName(QString::fromLatin1(name));
        return group;
    };
    // One media kind: its process switch, the picture job and the clear switch.
    const auto kind = [&](const QString &caption, const char *processSwitch, const char *job, const char *clear) {
        QGroupBox *box = group(caption);
        auto *layout = new QVBoxLayout(box);
        layout->addWidget(check(processSwitch, QStringLiteral("Process")));
        layout->addWidget(choice(job));
        layout->addWidget(check(clear, QStringLiteral("Clear")));
        layout->addStretch(1);
        return box;
    };
    // The column placement fixes the layout when wide; when stacked, the columns follow in order
    // 0, 1, 2.
    column[0]->addWidget(kind(QStringLiteral("Series"), "cbaSeries", "rgaSeries", "cbaSeriesClear"));
    column[1]->addWidget(kind(QStringLiteral("Movies"), "cbaMovies", "rgaMovies", "cbaMoviesClear"));

    QGroupBox *music = group(QStringLiteral("Music"));
    TGrid u(this, music);
    u.Add(check("cbaMusic", QStringLiteral("Process")));
    u.Add(QStringLiteral("Artists:"), choice("rgaMusicArtist"));
    u.Under(check("cbaMusicArtistClear", QStringLiteral("Clear")));
    u.Add(QStringLiteral("Albums:"), choice("rgaMusicAlbums"));
    u.Under(check("cbaMusicAlbumsClear", QStringLiteral("Clear")));
    u.Add(check("cbaYoutube", QStringLiteral("Youtube")));
    column[2]->addWidget(music);
    column[0]->addWidget(kind(QStringLiteral("Movies (Collections)"), "cbaMoviesCollections", "rgaMoviesCollections",
                              "cbaMoviesCollectionsClear"));

    const auto single = [&column](const QString &caption, QCheckBox *box) {
        QGroupBox *frame = group(caption);
        (new QVBoxLayout(frame))->addWidget(box);
        column[1]->addWidget(frame);
    };
    single(QStringLiteral("Thumbs"), check("cbThumbClear", QStringLiteral("Clean thumbs folders")));
    single(QStringLiteral("Extra data"), check("cbExtraAuto", QStringLiteral("Clean extra data in DBs")));

    QGroupBox *pretty = group(QStringLiteral("Pretty folders"));
    auto *prettyLayout = new QVBoxLayout(pretty);
    prettyLayout->addWidget(check("cbFolderAuto", QStringLiteral("Make your folders Pretty:")));
    prettyLayout->addWidget(row({check("cbFolderSeries", QStringLiteral("Series")),
                                 check("cbFolderMusic", QStringLiteral("Music"))}));
    prettyLayout->addWidget(check("cbFolderMusicFanArt", QStringLiteral("Music pictures from fanart.tv")));
    prettyLayout->addWidget(check("cbAudioDBThumb", QStringLiteral("No artist thumb at fanart.tv: take TheAudioDB's")));
    column[0]->addWidget(pretty);
    QGroupBox *nfo = group(QStringLiteral("NFO for Series"));
    (new QVBoxLayout(nfo))->addWidget(check("cbFolderNFO", QStringLiteral("Make NFO files for Series")));
    column[1]->addWidget(nfo);

    auto *help = helpBox("memAutomationHelp",
                         QStringLiteral("Start Quor Tools with the switch /Auto to run the jobs chosen here once and "
                                        "end, or with /Moni to watch the media centre's databases and fetch the "
                                        "pictures of new items as they appear."));
    // Limited to six lines, so the help box does not stretch its column.
    help->setMaximumHeight(help->fontMetrics().lineSpacing() * 6);
    column[2]->addWidget(help);
    // A stretch at the end of each column keeps the groups at the top when the columns differ in
    // height.
    for (QVBoxLayout *each : column)
        each->addStretch(1);
    stackableColumns(page, columns);
}

void TfrmSettings::buildGlobalPage()
{
    QWidget *page = addPage("tsGlobal", QStringLiteral("Global"));
    // Three columns of groups, stacked where the page is too narrow, and the
    // key below them.
    auto *outer = new QVBoxLayout(page);
    auto *columns = new QHBoxLayout;
    QVBoxLayout *column[3];
    for (QVBoxLayout *&each : column) {
        each = new QVBoxLayout;
        columns->addLayout(each, 1);
    }
    outer->addLayout(columns);

    QGroupBox *proxy = group(QStringLiteral("Proxy"));
    TGrid p(this, proxy);
    p.Add(check("cbProxy", QStringLiteral("Use Proxy server")));
    p.Field(QStringLiteral("Server:"), "edtProxyName");
    p.Add(QStringLiteral("Port:"), row({numberField("edtProxyPort", 5, QStringLiteral("Proxy port"))}));
    column[0]->addWidget(proxy);

    QGroupBox *erase = group(QStringLiteral("Delete"));
    (new QVBoxLayout(erase))->addWidget(check("cbRecycleBin", QStringLiteral("Delete to Recycle Bin")));
    column[0]->addWidget(erase);

    QGroupBox *logging = group(QStringLiteral("Logging"));
    TGrid g(this, logging);
    // cbLog and cboxDebugLevel have no row in the control table; FillSettingsDialog and
    // ReadSettingsDialog move them to and from LogConf directly.
    g.Add(check("cbLog", QStringLiteral("Write log file")));
    auto *level = new QComboBox;
    level->setObjectName(QStringLiteral("cboxDebugLevel"));
    // List positions 0 to 4 equal the debug levels, so the level is stored as the position.
    level->addItems({QStringLiteral("0 - Error"), QStringLiteral("1 - Notification"), QStringLiteral("2 - Information"),
                     QStringLiteral("3 - Debug"), QStringLiteral("4 - All")});
    g.Add(QStringLiteral("Level:"), level);
    g.Add(check("cbSharedLog", QStringLiteral("Computer name in the log file's name")));
    column[0]->addWidget(logging);

    QGroupBox *language = group(QStringLiteral("Fanart.TV Language"));
    TGrid l(this, language);
    auto *languages = new QComboBox;
    languages->setObjectName(QStringLiteral("cbLang"));
    // Entries in FanartLanguages order; the FanartLang row stores position + 1, so position 0 is
    // stored as 1.
    for (const TFanartLanguage &entry : FanartLanguages)
        languages->addItem(QString::fromLatin1(entry.name));
    l.Add(languages);
    l.Add(check("cbLanguageAny", QStringLiteral("If not found, try to use Any language")));
    column[1]->addWidget(language);
    // A change of language shows or hides cbLanguageAny, and unchecks it on hiding.
    connect(languages, &QComboBox::currentIndexChanged, this, &TfrmSettings::UpdateLanguageAny);

    QGroupBox *monitoring = group(QStringLiteral("Monitoring"));
    TGrid o(this, monitoring);
    // 1 to 30 minutes, the range of the MonitorInt row.
    o.Add(QStringLiteral("Interval:"), row({spin("sedtInterval", 1, 30, QStringLiteral("min"))}));
    column[1]->addWidget(monitoring);

    QGroupBox *autostart = group(QStringLiteral("Autostart"));
    auto *autostartLayout = new QVBoxLayout(autostart);
    autostartLayout->addWidget(check("cbRunOnStartup", QStringLiteral("Run on Startup")));
    // Positions 0 to 2 are the AutoStartMode values.
    auto *startup = new TChoiceGroup({QStringLiteral("Start"), QStringLiteral("Automation"), QStringLiteral("Monitoring")});
    startup->setObjectName(QStringLiteral("rgStartup"));
    autostartLayout->addWidget(startup);
    column[1]->addWidget(autostart);

    QGroupBox *extra = group(QStringLiteral("Extra futures"));
    auto *extraLayout = new QVBoxLayout(extra);
    extraLayout->addWidget(check("cbExtraData", QStringLiteral("Find extra data in DBs")));
    QCheckBox *clean = check("cbCleanSupport", QStringLiteral("Clean thumbs folders"));
    extraLayout->addWidget(clean);
    column[2]->addWidget(extra);
    // The cleaning tab follows this switch both ways, whether the user or FillSettingsDialog
    // changes it.
    connect(clean, &QCheckBox::toggled, this,
            [this](bool on) { Pages->setTabVisible(PageIndex(cCleanThumbsPage), on); }); // cbCleanSupportClick

    QGroupBox *local = group(QStringLiteral("LocalFiles (TinyMedia Manager) suport:"));
    auto *localLayout = new QVBoxLayout(local);
    localLayout->addWidget(check("cbGlobalLocalGet", QStringLiteral("Use local image files (TVSeries, Movies)")));
    localLayout->addWidget(check("cbGlobalLocalPut", QStringLiteral("Save files to a local folder (TVSeries, Movies)")));
    column[2]->addWidget(local);

    QGroupBox *api = group(QStringLiteral("Fanart.TV API"));
    TGrid a(this, api);
    auto *key = new QLineEdit;
    key->setObjectName(QStringLiteral("edtPersonalAPIKey"));
    // The key is hidden while typing; the Show button toggles the echo mode and nothing else.
    key->setEchoMode(QLineEdit::Password);
    auto *show = new QToolButton;
    show->setObjectName(QStringLiteral("edtPersonalAPIKeyShow"));
    show->setText(QStringLiteral("Show"));
    show->setCheckable(true);
    show->setToolTip(QStringLiteral("Show the key"));
    connect(show, &QToolButton::toggled, key,
            [key](bool shown) { key->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    auto *request = new QToolButton;
    request->setObjectName(QStringLiteral("edtPersonalAPIKeyButton"));
    request->setText(QStringLiteral("Get a key"));
    request->setToolTip(QStringLiteral("Open the fanart.tv page that gives out personal keys"));
    connect(request, &QToolButton::clicked, this, &TfrmSettings::edtPersonalAPIKeyRightButtonClick);
    auto *keyRow = new QWidget;
    auto *keyLayout = new QHBoxLayout(keyRow);
    keyLayout->setContentsMargins(0, 0, 0, 0);
    keyLayout->addWidget(key, 1);
    keyLayout->addWidget(show);
    keyLayout->addWidget(request);
    a.Add(QStringLiteral("Personal key:"), keyRow);
    a.Add(note(QStringLiteral("fanart.tv passes new pictures to programs after a delay. With your own personal key "
                              "the delay is shorter, so new artwork reaches you sooner. The key is kept in the "
                              "system's credential store.")));
    for (QVBoxLayout *each : column)
        each->addStretch(1);
    // Added below the columns and not registered as stackable, so it always spans the page's full
    // width.
    outer->addWidget(api);
    outer->addStretch(1);
    stackableColumns(page, columns);
}

void TfrmSettings::buildServicesPage()
{
    QWidget *page = addPage("tsServices", QStringLiteral("Services"));
    auto *layout = new QVBoxLayout(page);
    struct TServiceRow {
        const char *control;
        const char *caption;
    };
    // A field per value; empty, it shows the default, which its button restores.
    // The captions of the three groups line up.
    const int captionWidth = fontMetrics().horizontalAdvance(QStringLiteral("Last.fm web site:")) + 8;
    // Each control named in a row must be in the control table and its setting in the settings
    // table, because both lookups are dereferenced. Returns the grid's next free row.
    const auto fields = [this, captionWidth](QGroupBox *box, std::initializer_list<TServiceRow> rows) {
        TGrid grid(this, box);
        grid.layout->setColumnMinimumWidth(0, captionWidth);
        for (const TServiceRow &service : rows) {
            QLineEdit *edit = grid.Field(QString::fromUtf8(service.caption), service.control);
            const TSettingControl *shows = FindSettingControl(QLatin1String(service.control));
            const QString byDefault = FindSetting(QLatin1String(shows->setting))->defaultValue.toString();
            // The default is shown as the placeholder, which appears exactly when ControlText
            // leaves the field empty for a default value.
            edit->setPlaceholderText(byDefault);
            auto *restore = new QToolButton;
            restore->setObjectName(edit->objectName() + QStringLiteral("Default"));
            restore->setText(QStringLiteral("Default"));
            restore->setToolTip(byDefault.isEmpty() ? QStringLiteral("Use none") : QStringLiteral("Use ") + byDefault);
            // Clearing is enough to restore the default, because ValueFromText turns an empty
            // Address or Service field into the row's default.
            connect(restore, &QToolButton::clicked, edit, &QLineEdit::clear);
            // Placed on the row Field just filled, in the button column.
            grid.layout->addWidget(restore, grid.row - 1, 2);
        }
        return grid.row;
    };
    QGroupBox *addresses = group(QStringLiteral("Web services"));
    fields(addresses, {{"edtFanartURL", "fanart.tv:"},
                       {"edtTMDBURL", "TMDB:"},
                       {"edtTMDBImageURL", "TMDB pictures:"},
                       {"edtAudioDBURL", "TheAudioDB:"},
                       {"edtMusicBrainzURL", "MusicBrainz:"},
                       {"edtLastFMURL", "Last.fm:"},
                       {"edtLastFMSiteURL", "Last.fm web site:"},
                       {"edtTheTVDBURL", "TheTVDB:"},
                       {"edtYouTubeURL", "YouTube:"}});
    layout->addWidget(addresses);
    QGroupBox *keys = group(QStringLiteral("Service keys"));
    fields(keys, {{"edtFanartAPIKey", "fanart.tv:"},
                  {"edtTMDBAPIKey", "TMDB:"},
                  {"edtAudioDBAPIKey", "TheAudioDB:"},
                  {"edtLastFMAPIKey", "Last.fm:"}});
    layout->addWidget(keys);
    QGroupBox *paths = group(QStringLiteral("Paths"));
    // The path map's single field; `next` is the row below it, where the note goes.
    const int next = fields(paths, {{"edtPathMap", "Path map:"}});
    // Replaces the placeholder that fields set with an example of the from=to syntax.
    paths->findChild<QLineEdit *>(QStringLiteral("edtPathMap"))
        ->setPlaceholderText(QStringLiteral("D:\\Media\\=/mnt/media/"));
    static_cast<QGridLayout *>(paths->layout())
        ->addWidget(note(QStringLiteral("The media centre's databases hold Windows paths. Pairs of from=to, "
                                        "separated by \";\", say where those folders are on this computer.")),
                    next, 1);
    layout->addWidget(paths);
    layout->addStretch(1);
}

// ---------------------------------------------------------------------------
// Controls by name

QWidget *TfrmSettings::control(const QString &name) const
{
    // A recursive search by object name that returns the first match, so object names must be
    // unique within the dialog.
    return findChild<QWidget *>(name);
}

QLineEdit *TfrmSettings::field(const char *name) const
{
    // nullptr when no line edit has the name; most callers dereference the result directly, so the
    // name must exist.
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

bool TfrmSettings::checked(const char *name) const
{
    const auto *box = findChild<QCheckBox *>(QString::fromLatin1(name));
    // An absent switch counts as unchecked.
    return box && box->isChecked();
}

void TfrmSettings::setChecked(const char *name, bool on)
{
    // Does nothing when no switch has the name; setChecked emits toggled only on a change.
    if (auto *box = findChild<QCheckBox *>(QString::fromLatin1(name)))
        box->setChecked(on);
}

void TfrmSettings::setShown(const char *name, bool shown)
{
    // Does nothing for an unknown name, which lets reactions run before later pages exist.
    if (QWidget *widget = control(QString::fromLatin1(name)))
        widget->setVisible(shown);
}

QString TfrmSettings::ControlText(const QString &name) const
{
    // Gives the same text forms as the table-driven ControlText: "1" or "0" for a switch, a
    // decimal number for a spin box, the index for a list and the position for a choice group (-1
    // when none is selected). An unknown name gives an empty text.
    const QWidget *widget = control(name);
    if (const auto *box = qobject_cast<const QCheckBox *>(widget))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (const auto *number = qobject_cast<const QSpinBox *>(widget))
        return QString::number(number->value());
    if (const auto *list = qobject_cast<const QComboBox *>(widget))
        return QString::number(list->currentIndex());
    if (const auto *choice = qobject_cast<const TChoiceGroup *>(widget))
        return QString::number(choice->Position());
    return QString();
}

void TfrmSettings::SetControlText(const QString &name, const QString &text)
{
    QWidget *widget = control(name);
    // The text is parsed as the table-driven ControlText produced it. Non-numeric text becomes 0
    // through toInt, and a spin box clamps to its range.
    if (auto *box = qobject_cast<QCheckBox *>(widget))
        box->setChecked(text == QStringLiteral("1"));
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(text);
    else if (auto *number = qobject_cast<QSpinBox *>(widget))
        number->setValue(text.toInt());
    else if (auto *list = qobject_cast<QComboBox *>(widget))
        list->setCurrentIndex(text.toInt() < list->count() ? text.toInt() : -1);
    else if (auto *choice = qobject_cast<TChoiceGroup *>(widget))
        choice->SetPosition(text.toInt());
}

bool TfrmSettings::ControlShown(const QString &name) const
{
    // isHidden reports an explicit hide, so the answer is right before the dialog is shown, when
    // isVisible would be false for every widget.
    const QWidget *widget = control(name);
    return widget && !widget->isHidden();
}

void TfrmSettings::SetControlShown(const QString &name, bool shown)
{
    // The name is passed on in Latin-1, the encoding setShown reads it in.
    setShown(name.toLatin1().constData(), shown);
}

// ---------------------------------------------------------------------------
// Reactions

void TfrmSettings::UpdateLanguageAny()
{
    // The first language position, stored as 1, hides cbLanguageAny. Unchecking it as well makes
    // ReadSettingsDialog store LanguageAny as false.
    const bool shown = findChild<QComboBox *>(QStringLiteral("cbLang"))->currentIndex() > 0;
    setShown("cbLanguageAny", shown);
    if (!shown)
        setChecked("cbLanguageAny", false);
}

void TfrmSettings::UpdateAddMyVideo(bool on)
{
    // The switch is shown only when a visible cbMoviesMP or a visible cbMyFilmsSupport is checked.
    const bool shown = (ControlShown(QStringLiteral("cbMoviesMP")) && checked("cbMoviesMP"))
                       || (ControlShown(QStringLiteral("cbMyFilmsSupport")) && checked("cbMyFilmsSupport"));
    setShown("cbAddMyVideo", shown);
    // Checked only when shown and `on`. Every caller except FillSettingsDialog passes false, so
    // any change of the movie database source clears it.
    setChecked("cbAddMyVideo", shown && on);
}

void TfrmSettings::FindMvCentral(const QString &databasesFolder)
{
    // Looks for the file matching cMvCentralMask in the folder; the switch is shown only when such
    // a file is found.
    const QString name = DatabaseFileIn(databasesFolder, cMvCentralMask);
    m_mvCentralDatabase = IncludeTrailingPathDelimiter(databasesFolder) + name;
    setShown("cbMusicMVC", !name.isEmpty());
}

void TfrmSettings::edtGlobalChange(QLineEdit *edit)
{
    // A long path is cut off in the field, so the tooltip always shows it whole.
    edit->setToolTip(edit->text());
    // The season folders are the "Seasons" siblings of the series folders.
    const std::pair<const char *, const char *> seasons[] = {{"edtSeriesCDFolder", "edtSeasonCDFolder"},
                                                             {"edtSeriesBFolder", "edtSeasonBFolder"}};
    for (const auto &[series, season] : seasons) {
        if (edit->objectName() != QLatin1String(series))
            continue;
        const bool discs = QLatin1String(season) == QLatin1String("edtSeasonCDFolder");
        // The other season kind's folder is passed along, so SeasonFolderOf never returns it,
        // since disc and banner files share names. "CDArt" or "Banner" names the "Seasons <art>"
        // sibling it may fall back to.
        const QString other = field(discs ? "edtSeasonBFolder" : "edtSeasonCDFolder")->text();
        field(season)->setText(edit->text().isEmpty()
                                   ? QString()
                                   : SeasonFolderOf(edit->text(), other, discs ? QStringLiteral("CDArt") : QStringLiteral("Banner")));
    }
}

void TfrmSettings::edtGlobalDBsFolderChange()
{
    const QString folder = field("edtGlobalDBsFolder")->text();
    // A new databases folder decides again whether cbMoviesMP applies, and unchecks it.
    // FillSettingsDialog relies on re-setting this switch, and cbMusicMVC, after its table loop
    // has filled this folder.
    setShown("cbMoviesMP", !DatabaseFileIn(folder, cMovingPicturesMask).isEmpty());
    setChecked("cbMoviesMP", false);
    FindMvCentral(folder);
    setChecked("cbMusicMVC", false);
    UpdateAddMyVideo(false);
}

void TfrmSettings::edtGlobalThumbsFolderChange()
{
    const QString thumbs = field("edtGlobalThumbsFolder")->text();
    // The two read-only music folders follow the thumbs folder.
    field("edtArtistThumbFolder")->setText(FixedThumbsFolder(thumbs, "ArtistThumb"));
    field("edtAlbumsCoverFolder")->setText(FixedThumbsFolder(thumbs, "AlbumCover"));
    updateFakeSourcePreviews();
}

QString TfrmSettings::movieDatabaseFile(bool movingPictures) const
{
    // Looks in the global databases folder for the cbMoviesMP database or the standard video
    // database.
    const QString folder = field("edtGlobalDBsFolder")->text();
    const QString name = DatabaseFileIn(folder, movingPictures ? cMovingPicturesMask : cVideoDatabaseMask);
    // Empty when no file matches, so callers leave the field as it is.
    return name.isEmpty() ? QString() : IncludeTrailingPathDelimiter(folder) + name;
}

void TfrmSettings::cbMoviesMPClick()
{
    // No such database in the folder: the field keeps what the user chose.
    if (const QString database = movieDatabaseFile(checked("cbMoviesMP")); !database.isEmpty())
        field("edtMoviesDB")->setText(database);
    UpdateAddMyVideo(false);
}

void TfrmSettings::cbMyFilmsSupportClick()
{
    // Checking clears a path that is no catalog, so the field shows its placeholder request
    // instead of a database of the wrong kind.
    QLineEdit *movies = field("edtMoviesDB");
    if (checked("cbMyFilmsSupport")) {
        if (!isCatalog(movies->text()))
            movies->clear();
    } else if (const QString database = movieDatabaseFile(checked("cbMoviesMP")); !database.isEmpty()) {
        movies->setText(database);
    }
    UpdateAddMyVideo(false);
}

void TfrmSettings::edtFakeHint()
{
    QLineEdit *preview = field("edtFakeCommandPreview");
    // The tooltip repeats the command line, which may be longer than the field.
    preview->setText(FakeCommandPreview(field("edtFakeCDProgram")->text(), field("edtFakeParameter")->text()));
    preview->setToolTip(preview->text());
}

void TfrmSettings::updateFakeSourcePreviews()
{
    struct TSource {
        TFakeSourceKind kind;
        const char *source;
        const char *mask;
        const char *preview;
    };
    static constexpr TSource sources[] = {
        {TFakeSourceKind::Series, "edtFakeCDSeriesSource", "edtFakeCDSeriesMask", "edtFakeCDSeriesPreview"},
        {TFakeSourceKind::Movies, "edtFakeCDMoviesSource", "edtFakeCDMoviesMask", "edtFakeCDMoviesPreview"},
        {TFakeSourceKind::Music, "edtFakeCDMusicSource", "edtFakeCDMusicMask", "edtFakeCDMusicPreview"},
    };
    // The thumbs folder takes part in every preview.
    QLineEdit *thumbs = field("edtGlobalThumbsFolder");
    for (const TSource &source : sources) {
        QLineEdit *preview = field(source.preview);
        // Skips while the preview fields or the thumbs folder do not exist yet.
        if (!preview || !thumbs)
            continue; // not built yet
        preview->setText(FakeSourcePreview(source.kind, field(source.source)->text(), field(source.mask)->text(),
                                           thumbs->text()));
        preview->setToolTip(preview->text());
    }
}

void TfrmSettings::edtYoutubeChange()
{
    const QString program = field("edtYoutubeProgram")->text();
    const QString mask = field("edtYoutubeMask")->text();
    QLineEdit *file = field("edtYoutubeFilePreview");
    // The file preview depends on the mask only; the command preview uses program, parameters and
    // mask.
    file->setText(YoutubeFilePreview(mask));
    file->setToolTip(file->text());
    QLineEdit *command = field("edtYoutubeCommandPreview");
    command->setText(YoutubeCommandPreview(program, field("edtYoutubeParameter")->text(), mask));
    command->setToolTip(command->text());
}

void TfrmSettings::edtYoutubeSimilarPercChange()
{
    QLineEdit *percent = field("edtYoutubeSimilarPerc");
    // "150" becomes "100". setText fires this slot again, but 100 is not above 100, so it stops
    // there.
    if (percent->text().toInt() > 100)
        percent->setText(QStringLiteral("100"));
}

// ---------------------------------------------------------------------------
// Choosers

void TfrmSettings::edtFolderRightButtonClick(int tag)
{
    const char *name = fieldOfTag(cFolderFields, tag);
    // A tag missing from cFolderFields does nothing.
    if (!name)
        return;
    QLineEdit *target = field(name);
    const QString current = target->text();
    QString chosen;
    // Starts in the field's folder only when it exists; the chosen folder is written as
    // FolderForField gives it, and nothing changes on cancel.
    if (BrowseForFolder(this, QFileInfo(current).isDir() ? current : QString(), chosen))
        target->setText(FolderForField(chosen));
}

void TfrmSettings::edtDBRightButtonClick(int tag)
{
    const char *name = fieldOfTag(cDatabaseFields, tag);
    if (!name)
        return;
    QLineEdit *target = field(name);
    // The movie field takes an .xml catalog while cbMyFilmsSupport is on; every other case takes
    // .db3 databases.
    const bool catalog = target->objectName() == QStringLiteral("edtMoviesDB") && checked("cbMyFilmsSupport");
    const QString filter = catalog ? QStringLiteral("MyFilm Databases (*.xml)") : QStringLiteral("Databases (*.db3)");
    const QString current = target->text();
    // Starts at the current file when it exists, otherwise in the global databases folder.
    const QString start = QFileInfo(current).isFile() ? current : field("edtGlobalDBsFolder")->text();
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Выберите файл..."), start, filter);
    // Native separators, so the path reads like the other paths on the platform.
    if (!chosen.isEmpty())
        target->setText(QDir::toNativeSeparators(chosen));
}

void TfrmSettings::edtProgramRightButtonClick(int tag)
{
    // Only tag 300 means the downloader; every other tag fills the disc-picture program.
    QLineEdit *target = field(tag == cYoutubeProgramTag ? "edtYoutubeProgram" : "edtFakeCDProgram");
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Выберите файл..."),
                                                        QFileInfo(target->text()).path(), ProgramFileFilter());
    if (!chosen.isEmpty())
        target->setText(QDir::toNativeSeparators(chosen));
}

void TfrmSettings::edtPersonalAPIKeyRightButtonClick()
{
    // Opens the page in the user's default browser; the dialog does not wait for it.
    QDesktopServices::openUrl(QUrl(cPersonalKeyPage));
}

// ---------------------------------------------------------------------------
// Fill command

void TfrmSettings::Fill(TFillMode mode)
{
    // FillChoice weighs the field's current text against the proposal under `mode`; every proposal
    // below passes through it, so the mode governs each field.
    const auto choose = [this, mode](const char *name, const QString &proposal) {
        QLineEdit *edit = field(name);
        edit->setText(FillChoice(mode, edit->text(), proposal));
    };
    // Without a databases folder the database part is skipped, and only the thumbs part runs.
    if (const QString databases = field("edtGlobalDBsFolder")->text(); !databases.isEmpty()) {
        choose("edtDBFolder", IncludeTrailingPathDelimiter(databases));
        // Files are looked for in edtDBFolder as it stands after its own proposal, which the mode
        // may have kept unchanged, and not in the global folder.
        const QString folder = IncludeTrailingPathDelimiter(field("edtDBFolder")->text());
        // A database file is proposed only when one matching the mask is found; otherwise its
        // field keeps its text.
        const auto proposeFile = [&](const char *name, const QString &mask) {
            if (const QString file = DatabaseFileIn(folder, mask); !file.isEmpty())
                choose(name, folder + file);
        };
        proposeFile("edtSeriesDB", cSeriesDatabaseMask);
        // With a catalog switch on, a path that is no catalog is offered as empty instead of a
        // database of the wrong kind.
        if (checked("cbMyFilmsSupport")) {
            if (!isCatalog(field("edtMoviesDB")->text()))
                choose("edtMoviesDB", QString());
        } else {
            proposeFile("edtMoviesDB", checked("cbMoviesMP") ? cMovingPicturesMask : cVideoDatabaseMask);
        }
        proposeFile("edtMusicDB", cMusicDatabaseMask);
        const QString mvCentral = DatabaseFileIn(folder, cMvCentralMask);
        setShown("cbMusicMVC", !mvCentral.isEmpty());
        // The mvCentral path changes only when a file is found; when none is, the switch is just
        // hidden.
        if (!mvCentral.isEmpty())
            m_mvCentralDatabase = folder + mvCentral;
        // The movie database source may have changed, so the add-info switch is shown or hidden
        // again and unchecked.
        UpdateAddMyVideo(false);
        // A folder that holds none of them proposes nothing: say so, or FILL
        // seems to do nothing at all.
        if (const QString note = NoDatabasesNote(databases); !note.isEmpty()) {
            auto *box = new QMessageBox(QMessageBox::Information, windowTitle(),
                                        note + QStringLiteral(".\nChoose the folder that holds the media centre's "
                                                              "database files (TVSeriesDatabase4.db3, "
                                                              "MusicDatabaseV12.db3, ...) and press FILL again."),
                                        QMessageBox::Ok, this);
            box->setObjectName(QStringLiteral("NoDatabasesBox"));
            // Opened non-modally and deleted on close, so Fill carries on with the thumbs folders
            // while the message is shown.
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }
    }
    const QString thumbs = field("edtGlobalThumbsFolder")->text();
    // Without a thumbs folder, nothing below is proposed.
    if (thumbs.isEmpty())
        return;
    // Each proposal names a setting; its control is looked up by FindControlOf, and a proposal
    // whose setting has no control is skipped.
    for (const TFolderProposal &proposal : ThumbsFolderProposals(thumbs))
        if (const TSettingControl *shows = FindControlOf(QLatin1String(proposal.setting)))
            choose(shows->control, proposal.folder);
    choose("edtThumbFolder", IncludeTrailingPathDelimiter(thumbs));
    // Refreshes the derived music folders and the fake source previews for the new thumbs folder.
    edtGlobalThumbsFolderChange();

    const auto proposeSource = [&](const char *source, const char *mask, const TFakeSourceProposal &proposal) {
        choose(source, proposal.source);
        choose(mask, proposal.mask);
    };
    proposeSource("edtFakeCDSeriesSource", "edtFakeCDSeriesMask", SeriesFakeSource(thumbs));
    // The catalog switch wins over cbMoviesMP, and either wins over the standard video database.
    const TMovieDatabase movies = checked("cbMyFilmsSupport") ? TMovieDatabase::MyFilms
                                  : checked("cbMoviesMP")     ? TMovieDatabase::MovingPictures
                                                              : TMovieDatabase::MyVideo;
    proposeSource("edtFakeCDMoviesSource", "edtFakeCDMoviesMask", MoviesFakeSource(thumbs, movies));
    proposeSource("edtFakeCDMusicSource", "edtFakeCDMusicMask", MusicFakeSource(thumbs));
    // The default parameters and a bundled program are offered only for empty fields; choose still
    // lets the mode decide.
    if (field("edtFakeParameter")->text().isEmpty())
        choose("edtFakeParameter", FindSetting(QStringLiteral("FakeParameter"))->defaultValue.toString());
    if (field("edtFakeCDProgram")->text().isEmpty())
        if (const QString bundled = BundledFakeCDProgram(); !bundled.isEmpty())
            choose("edtFakeCDProgram", bundled);
}

namespace {

QString pictureKindCaption(const TPictureKind &kind)
{
    // mediaKind must be 0 to 5, the indices of this array.
    static const char *const media[] = {"Series", "Movies", "Collections", "Artist", "Album", "Season"};
    return QLatin1String(media[kind.mediaKind]) + QLatin1Char(' ') + QLatin1String(kind.artKind);
}

// Two picture kinds whose files are named alike: one media kind (the same
// key) and the same ending.  Backgrounds are a name prefix, not a folder.
bool namesCollide(const TPictureKind &one, const TPictureKind &other)
{
    // Backgrounds are named by prefix and never collide through their folder, so they are excluded
    // from the check.
    const auto isPrefix = [](const TPictureKind &kind) { return QLatin1String(kind.artKind) == QLatin1String("Background"); };
    return one.mediaKind == other.mediaKind && QLatin1String(one.fileSuffix) == QLatin1String(other.fileSuffix)
           && !isPrefix(one) && !isPrefix(other);
}

} // namespace

void TfrmSettings::showField(QLineEdit *edit)
{
    // Switches to the tab whose page contains the field before focusing it, so the user sees the
    // field being complained about.
    for (int page = 0; page < Pages->count(); ++page)
        if (Pages->widget(page)->isAncestorOf(edit))
            Pages->setCurrentIndex(page);
    edit->setFocus();
    // Selecting all lets the user type over the value at once.
    edit->selectAll();
}

QLineEdit *TfrmSettings::collidingFolder(QString &message) const
{
    // Checks each pair of picture kinds once (first < second); kinds without a folder setting or
    // without a control are skipped.
    const auto kinds = PictureKinds();
    for (size_t first = 0; first < kinds.size(); ++first) {
        const TSettingControl *one = kinds[first].folderSetting ? FindControlOf(QLatin1String(kinds[first].folderSetting)) : nullptr;
        if (!one)
            continue;
        for (size_t second = first + 1; second < kinds.size(); ++second) {
            const TSettingControl *other =
                kinds[second].folderSetting ? FindControlOf(QLatin1String(kinds[second].folderSetting)) : nullptr;
            // SameFolder never holds for an empty field, so two empty folder fields never count as
            // colliding.
            if (!other || !namesCollide(kinds[first], kinds[second])
                || !SameFolder(field(one->control)->text(), field(other->control)->text()))
                continue;
            message = QStringLiteral("\"") + pictureKindCaption(kinds[first]) + QStringLiteral("\" and \"")
                      + pictureKindCaption(kinds[second])
                      + QStringLiteral("\" are one folder, and their pictures have the same names: choose another "
                                       "folder for one of them.");
            // Returns the second kind's field of the first colliding pair and fills `message`; on
            // no collision `message` is left as it was.
            return field(other->control);
        }
    }
    return nullptr;
}

void TfrmSettings::accept()
{
    // Three checks run in turn: shared folders, number ranges, web addresses. The first problem
    // shows its field and a warning, and leaves the dialog open.
    QString collision;
    if (QLineEdit *edit = collidingFolder(collision)) {
        showField(edit);
        QMessageBox::warning(this, cAppTitle, collision);
        return;
    }
    // Every Number row is a field made by numberField, so field() finds it and its caption
    // property is set.
    for (const TSettingControl &row : SettingControls()) {
        if (row.kind != TControlKind::Number)
            continue;
        QLineEdit *edit = field(row.control);
        const std::optional<QString> range = NumberRangeProblem(row, *FindSetting(QLatin1String(row.setting)), edit->text());
        if (!range)
            continue;
        showField(edit);
        // For example, "Delete files older than ... days" takes a whole number from 5 to 1000, not
        // 2.
        QMessageBox::warning(this, cAppTitle,
                             QStringLiteral("\"") + edit->property(kCaptionProperty).toString()
                                 + QStringLiteral("\" takes ") + *range
                                 + QStringLiteral(", not ") + edit->text().trimmed() + QStringLiteral("."));
        return;
    }
    for (const TSettingControl &row : SettingControls()) {
        if (row.kind != TControlKind::Address)
            continue;
        QLineEdit *edit = field(row.control);
        const QString address = edit->text().trimmed();
        // An empty field is accepted as the default. Without this check, ValueFromText would
        // silently keep the old address.
        if (address.isEmpty() || IsWebAddress(address))
            continue;
        // Every Address field lives on the Services page, so the dialog switches there directly.
        Pages->setCurrentIndex(PageIndex(QStringLiteral("Services")));
        edit->setFocus();
        edit->selectAll();
        QMessageBox::warning(this, cAppTitle,
                             QStringLiteral("\"") + address
                                 + QStringLiteral("\" is not a web address. Give one that starts with https:// or "
                                                  "http://, or leave the field empty for the default."));
        return;
    }
    // Closes with acceptance only when every check above has passed.
    QDialog::accept();
}

// ---------------------------------------------------------------------------

void FillSettingsDialog(TfrmSettings &form)
{
    // Setting a field's text fires its change slots. Because edtGlobalDBsFolder is filled before
    // cbMoviesMP and cbMusicMVC, its slot unchecks them, and the steps below set them again.
    for (const TSettingControl &control : SettingControls())
        form.SetControlText(QLatin1String(control.control),
                            ControlText(control, *FindSetting(QLatin1String(control.setting))));
    // 1. cbLanguageAny only with a language chosen
    form.UpdateLanguageAny();
    // 2. the clean job's folders stand in for empty global folders
    if (ThumbsFolder.isEmpty())
        form.SetControlText(QStringLiteral("edtGlobalThumbsFolder"), ThFolder);
    if (DBsFolder.isEmpty())
        form.SetControlText(QStringLiteral("edtGlobalDBsFolder"), DBFolder);
    // Read back from the field, so it is the folder actually shown, fallback included.
    const QString databases = form.ControlText(QStringLiteral("edtGlobalDBsFolder"));
    // 3. the MovingPictures switch only where its database is
    const bool movingPictures = !DatabaseFileIn(databases, cMovingPicturesMask).isEmpty();
    form.SetControlShown(QStringLiteral("cbMoviesMP"), movingPictures);
    // Checked only when its database exists and MovingMP is set; a hidden switch is read back as
    // "0".
    form.SetControlText(QStringLiteral("cbMoviesMP"), movingPictures && MovingMP ? QStringLiteral("1") : QStringLiteral("0"));
    // 4. a MyFilms catalog
    const bool catalog = isCatalog(MoviesDB);
    // The catalog switch is set without a click, so cbMyFilmsSupportClick does not clear
    // edtMoviesDB; only its toggled placeholder connection runs.
    form.SetControlText(QStringLiteral("cbMyFilmsSupport"), catalog ? QStringLiteral("1") : QStringLiteral("0"));
    // 5.
    form.UpdateAddMyVideo(MoviesAddMV);
    // 6. no collections from a catalog
    if (catalog) {
        // A catalog unchecks and hides the collections switch.
        form.SetControlText(QStringLiteral("cbMovieCollection"), QStringLiteral("0"));
        form.SetControlShown(QStringLiteral("cbMovieCollection"), false);
    }
    // 7. the mvCentral database (its switch as stored)
    form.FindMvCentral(databases);
    form.SetControlText(QStringLiteral("cbMusicMVC"), MusicMVC ? QStringLiteral("1") : QStringLiteral("0"));
    // 8., 9., 11. follow their switches (cbMusicAddArtist, the "Clean Thumbs"
    // page, cbFakeCDSeasonsRand).
    // 10. the log's options
    form.SetControlText(QStringLiteral("cbLog"), LogConf.isLog ? QStringLiteral("1") : QStringLiteral("0"));
    // Out-of-range levels select nothing, and ReadSettingsDialog then keeps the stored level.
    form.SetControlText(QStringLiteral("cboxDebugLevel"), QString::number(LogConf.DebugLevel));
}

void ReadSettingsDialog(const TfrmSettings &form)
{
    // Every control is read back, hidden ones included: a hidden, unchecked cbMoviesMP stores
    // MovingMP as false. A declined text (nullopt) leaves its setting unchanged.
    for (const TSettingControl &control : SettingControls()) {
        const TSettingRow *row = FindSetting(QLatin1String(control.setting));
        if (const std::optional<QVariant> value = ValueFromText(control, *row, form.ControlText(QLatin1String(control.control))))
            row->SetValue(*value);
    }
    // MoviesAddMV was just read from the switch; a hidden switch makes it false whatever its
    // state.
    MoviesAddMV = form.ControlShown(QStringLiteral("cbAddMyVideo")) && MoviesAddMV;
    if (isCatalog(MoviesDB))
        MoviesCollections = false;
    // MusicMVCDB has no control row; it takes the path the dialog last found.
    MusicMVCDB = form.MvCentralDatabase();
    LogConf.isLog = form.ControlText(QStringLiteral("cbLog")) == QStringLiteral("1");
    const int level = form.ControlText(QStringLiteral("cboxDebugLevel")).toInt();
    // currentIndex is -1 when the level list has no selection, and the stored level then stays.
    if (level >= 0)
        LogConf.DebugLevel = quint8(level);
}
