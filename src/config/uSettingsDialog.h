#pragma once
// The settings dialog: every setting on its page, the fill command that
// proposes the media centre's standard databases and folders, the folder,
// file and program choosers, and previews of the fake-CD and music-video
// masks and command lines.  The dialog writes nothing itself: the Settings
// command fills it (FillSettingsDialog), shows it and, after OK, reads it
// back (ReadSettingsDialog) and saves.
//
// Controls carry their names as object names (cbSeries, edtSeriesFolder, ...)
// so that the table of config/uSettingsControls.h finds them.

#include "config/uSettingsProposals.h"

#include <QDialog>
#include <QRect>
#include <QWidget>

class QAbstractButton;
class QBoxLayout;
class QScrollArea;
class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;

// A row of radio buttons, one of which is chosen: Position() is its index,
// -1 while none is.
class TChoiceGroup : public QWidget
{
    Q_OBJECT
public:
    TChoiceGroup(const QStringList &captions, QWidget *parent = nullptr);
    int Position() const;
    void SetPosition(int position);

private:
    QButtonGroup *m_group;
};

class TfrmSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSettings(QWidget *parent = nullptr);

    // The pages, in order; "Clean Thumbs" is shown only while cbCleanSupport is on.
    QTabWidget *Pages = nullptr;
    QToolButton *btnFill = nullptr;
    QMenu *FillMenu = nullptr;
    QAction *mnuFillAll = nullptr;
    QAction *mnuFillEmpty = nullptr;
    QAction *mnuFillNotEmpty = nullptr;

    // The index of the page with `caption` in Pages; -1 when there is none.
    int PageIndex(const QString &caption) const;

    // The value a control shows as text: a switch "1" or "0", a list or a
    // group of radio buttons its position, a spin box its number, a field its
    // text.  SetControlText sets it the same way (and runs the control's
    // change reactions, as a user's change does).
    QString ControlText(const QString &control) const;
    void SetControlText(const QString &control, const QString &text);
    // Whether the control is shown where its page is (not hidden itself).
    bool ControlShown(const QString &control) const;
    void SetControlShown(const QString &control, bool shown);

    // The mvCentral database found in the databases folder (that folder with
    // a delimiter alone when there is none); MusicMVCDB takes it on OK.
    QString MvCentralDatabase() const { return m_mvCentralDatabase; }

    // The fill command (btnFillClick): the button and "Fill all", "Fill
    // empty", "Fill not empty" of its menu.
    void Fill(TFillMode mode);

    // What FillSettingsDialog and the change reactions share.
    void UpdateLanguageAny();            // cbLangChange
    void UpdateAddMyVideo(bool on);      // cbAddMyVideo shown by the movie database switches; on when shown and `on`
    void FindMvCentral(const QString &databasesFolder);

    void accept() override;

    // Sizes the dialog for a screen whose free room is `available`: as large
    // as its pages want up to that room; the pages then scroll, vertically
    // only, while the tabs, OK and Cancel (and on the first page the folders
    // and FILL) stay in view.  The dialog's creation calls it with its
    // screen's room.
    void FitToScreen(const QRect &available);
    // The scrolling part of page `page`.
    QScrollArea *PageScroll(int page) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct TGrid;

    void buildFanartPage();
    void buildAdditionalPage();
    void buildFakeCDPage();
    void buildYoutubePage();
    void buildCleanPage();
    void buildAutomationPage();
    void buildGlobalPage();
    void buildServicesPage();
    QWidget *addPage(const char *name, const QString &caption);
    QToolButton *chooserButton(QLineEdit *edit, int kind, int tag);
    // What stays above the scrolling part of the page whose content is `page`.
    void setPageHeader(QWidget *page, QWidget *header);
    // Columns of `page` that are put one under the other where the page is
    // too narrow for them side by side.
    void stackableColumns(QWidget *page, QBoxLayout *columns);

    void edtFolderRightButtonClick(int tag);
    void edtDBRightButtonClick(int tag);
    void edtProgramRightButtonClick(int tag);
    void edtPersonalAPIKeyRightButtonClick();
    void edtGlobalChange(QLineEdit *field);
    void edtGlobalDBsFolderChange();
    void edtGlobalThumbsFolderChange();
    void cbMoviesMPClick();
    void cbMyFilmsSupportClick();
    void edtFakeHint();
    void updateFakeSourcePreviews();
    void edtYoutubeChange();
    void edtYoutubeSimilarPercChange();

    QWidget *control(const QString &name) const;
    QLineEdit *field(const char *name) const;
    bool checked(const char *name) const;
    void setShown(const char *name, bool shown);
    void setChecked(const char *name, bool checked);
    QString movieDatabaseFile(bool movingPictures) const;
    // Makes the field's page current and selects its text.
    void showField(QLineEdit *edit);
    // The field of the second of two picture folders that are one folder
    // while their pictures have the same names, with the message saying so;
    // nullptr when there are none.
    QLineEdit *collidingFolder(QString &message) const;

    QString m_mvCentralDatabase;
    QRect m_available; // the screen's room the dialog was fitted to
};

// Copies the settings into the dialog's controls.  The controls of the
// table of config/uSettingsControls.h take their settings' values, then the
// values that depend on the media centre's folders, on other controls and
// on the log's options are set.
void FillSettingsDialog(TfrmSettings &form);

// Copies the controls back into the settings and the log's options (after OK).
void ReadSettingsDialog(const TfrmSettings &form);
