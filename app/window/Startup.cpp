/*
 * Brings the program up and takes it down again. The constructor gives the application object its
 * identity, style, credits and privacy address, then builds the main page, which relies on some of
 * them, and last shows the drop area, whose dropped files go to the page. The free functions work
 * out the texts, paths and addresses passed in; they join strings without adding a separator, so
 * the folders and sites they start from must end in a slash. installSampleFlow looks up the
 * running application, so it has an effect only once that object exists.
 */
#include "window/Startup.h"

#include "flow/FlowDocument.h"
#include "frame/ProductApp.h"
#include "frame/ServiceConfig.h"
#include "promotion/PromoMenuBar.h"
#include "widgets/DropWidget.h"
#include "window/AppStyleSheet.h"
#include "window/ProductMainPage.h"

#include <QUrl>

namespace {

const QString organisationName = QStringLiteral("Tarnvel");
const QString applicationName = QStringLiteral("Glintwave");
const QString applicationVersion = QStringLiteral("1.9");
const QString promoCategory = QStringLiteral("photo");
// helpImagePaths numbers its files from 1 up to this, so it must match the pictures in the
// resources folder.
const int helpImageCount = 11;
const int dropAreaSide = 400;

// libraryCredits reads these strings as Latin-1 and puts them into the page unescaped, so "<", "&"
// or a letter outside ASCII has to be written as an HTML entity.
struct LibraryNotice {
    const char* name;
    const char* use;
    // The copyright lines, and any statement the licence asks the
    // documentation to make, as HTML lines.
    const char* notice;
    const char* licence;
};

const LibraryNotice libraryNotices[] = {
    { "libjpeg-turbo", "JPEG photos",
        "This software is based in part on the work of the Independent JPEG Group.<BR>"
        "Copyright (C) 1991-2020 Thomas G. Lane, Guido Vollbeding<BR>"
        "Copyright (C) 2009-2023 D. R. Commander and others",
        "the IJG licence, BSD-3-Clause and the zlib licence" },
    { "libpng", "PNG pictures", "Copyright (c) 1995-2022 The PNG Reference Library Authors",
        "the libpng licence" },
    { "zlib", "compressed picture data, through libpng, LibTIFF and Qt",
        "Copyright (C) 1995-2013 Jean-loup Gailly and Mark Adler", "the zlib licence" },
    { "LibTIFF", "TIFF pictures",
        "Copyright (c) 1988-1997 Sam Leffler<BR>Copyright (c) 1991-1997 Silicon Graphics, Inc.",
        "the LibTIFF licence" },
    { "libwebp", "WebP pictures", "Copyright (C) 2010, Google Inc. All rights reserved.", "BSD-3-Clause" },
};

} // namespace

// argc stays a reference all the way because a Qt application object keeps using argc and argv;
// both must outlive this object.
Startup::Startup(int& argc, char** argv)
{
    app = std::make_unique<ProductApp>(argc, argv, organisationName, applicationName);
    app->setWebSite(productWebSite());
    QCoreApplication::setApplicationVersion(applicationVersion);
    QCoreApplication::setOrganizationDomain(organisationDomain());
    app->setStyleSheet(applicationStyleSheet());
    app->appendAboutText(libraryCredits(app->resourcesPath()));
    app->setWebPageName(QString());
    // Before the page: its application menu lists the privacy policy only
    // when the address is known when the menu is built.
    app->setPrivacyPolicyUrl(privacyPolicyAddress());
    // Before the page too, whose flow menu lists the flows folder once.
    installSampleFlow();

    page = std::make_unique<ProductMainPage>();
    page->menuBar()->setPromoCategory(promoCategory);
    // The constructor calls show() only on the drop area; showNormal both shows a hidden page and
    // restores a minimised one.
    QObject::connect(app.get(), &QMWidgets::App::dockClicked, page.get(), &QWidget::showNormal);

    const QString language = helpImageLanguage(app->language());
    app->setHelpImages(helpImagePaths(app->resourcesPath(), language));
    page->setWindowTitle(QCoreApplication::applicationName());

    dropWidget = std::make_unique<QMWidgets::DropWidget>();
    dropWidget->resize(dropAreaSide, dropAreaSide);
    dropWidget->show();
    QObject::connect(dropWidget.get(), &QMWidgets::DropWidget::dropped, page.get(),
        &ProductMainPage::slotProductFilesDropped);

    app->setBlendMainWidget(page.get());
}

// Widgets must be gone before the application object is, so app goes last. The explicit resets
// keep that order even if the members are declared differently one day.
Startup::~Startup()
{
    dropWidget.reset();
    page.reset();
    app.reset();
}

int Startup::exec()
{
    return QApplication::exec();
}

// Later starts return early, so a sample the user has deleted does not come back.
void installSampleFlow()
{
    QMWidgets::App* app = QMWidgets::App::instance();
    if (!app || !app->isFirstStart())
        return;
    QMWidgets::App::copyFileIfMissing(QStringLiteral(":/sample.flow"), flowsLocation());
}

// The match is exact and case-sensitive: "de" stays "de", while "de_AT" and "fr" both become "en".
QString helpImageLanguage(const QString& language)
{
    if (language == QLatin1String("en") || language == QLatin1String("de") || language == QLatin1String("ru"))
        return language;
    return QStringLiteral("en");
}

// The numbers are not padded: for "de" the names run from GW1_de.jpeg to GW11_de.jpeg.
QStringList helpImagePaths(const QString& resourcesFolder, const QString& language)
{
    QStringList paths;
    for (int number = 1; number <= helpImageCount; ++number)
        paths << resourcesFolder + QStringLiteral("GW%1_%2.jpeg").arg(number).arg(language);
    return paths;
}

QString libraryCredits(const QString& resourcesFolder)
{
    QString credits;
    for (const LibraryNotice& library : libraryNotices)
        credits += QStringLiteral("<BR><B>") + QLatin1String(library.name) + QStringLiteral("</B> (")
            + QLatin1String(library.use) + QStringLiteral(")<BR>") + QLatin1String(library.notice)
            + QStringLiteral("<BR>under ") + QLatin1String(library.licence) + QStringLiteral("<BR>");
    // Escaped, so a quote or "<" in the install folder cannot break the markup.
    return credits + QStringLiteral("<BR>Every notice and licence in full: <A HREF=\"file://")
        + resourcesFolder.toHtmlEscaped() + QStringLiteral("NOTICES\">(all notices)</A><BR>");
}

QString productWebSite()
{
    return QMWidgets::ServiceConfig::makerSite() + QStringLiteral("apps/Glintwave/");
}

QString privacyPolicyAddress()
{
    return QMWidgets::ServiceConfig::recommendationSite() + QStringLiteral("glintwave-privacy-policy/");
}

QString organisationDomain()
{
    QString host = QUrl(QMWidgets::ServiceConfig::makerSite()).host();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}
