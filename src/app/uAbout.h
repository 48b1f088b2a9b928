#pragma once
// The About box.

#include <QDialog>

class QLabel;

class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    // The pages the name, the version and the donation picture open.
    static const QString HomePage;
    static const QString DonationPage;

    QLabel *lblName = nullptr;
    QLabel *lblVersion = nullptr;
};
