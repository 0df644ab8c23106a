#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace QMWidgets {

// The application's About box: logo, name, version, build date and web site on
// the first page; the credits of the libraries used, and on request the
// toolkit's licence or the other libraries' notices, on the legal page.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    void showInfoPage(bool show);
    // Appends to the credits of every About box; "<!bundlepath!>" becomes the
    // resources folder.
    static void addCredits(const QString& text);

private slots:
    void slotLegalNoticesClicked();
    void slotOkClicked();
    void slotAnchorClicked(const QUrl& url);

private:
    QLabel* m_logoLabel;
    QTextBrowser* m_legalView;
    QLabel* m_infoLabel;
    QPushButton* m_legalButton;
    // Both pages' size: the first page's, taken when the dialog first turns
    // a page.
    QSize m_pageSize;
    // A licence or the notices in full, opened from the legal page: Back
    // returns to that page.
    bool m_licenceShown = false;

    // Widens the legal page so that the licence's lines are read as its
    // authors broke them, as far as the screen allows.
    void fitLicence(const QString& text);

    static QString s_extraCredits;
};

} // namespace QMWidgets
