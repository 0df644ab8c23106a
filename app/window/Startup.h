#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class ProductApp;
class ProductMainPage;

namespace QMWidgets {
class DropWidget;
}

// The program from start to finish: builds the application object, the
// hidden main page and the first window (the drop area) in a fixed order,
// runs the event loop, and tears them down in reverse order. `main` is only
// this; tests run the same start without the event loop.
class Startup {
public:
    Startup(int& argc, char** argv);
    ~Startup();

    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // Runs the event loop; its result is the program's exit code.
    int exec();

    ProductApp* application() const { return app.get(); }
    ProductMainPage* mainPage() const { return page.get(); }
    QMWidgets::DropWidget* dropArea() const { return dropWidget.get(); }

private:
    // Declared in order of construction, so they go in reverse.
    std::unique_ptr<ProductApp> app;
    std::unique_ptr<ProductMainPage> page;
    std::unique_ptr<QMWidgets::DropWidget> dropWidget;
};

// On the installation's first start only, puts the sample flow into the
// flows folder (an existing file of that name is kept).
void installSampleFlow();

// The language whose help images are shown: "en", "de" or "ru" as given,
// English for any other.
QString helpImageLanguage(const QString& language);
// The eleven help-image paths, first to last, in the resources folder.
QStringList helpImagePaths(const QString& resourcesFolder, const QString& language);

// The legal page's credits for the libraries the program links besides Qt
// (directly, or through Qt and its image-format plug-ins): each library with
// the notice its licence asks for, and a link to the shipped notices file
// that holds every licence in full.
QString libraryCredits(const QString& resourcesFolder);

// Identity of the program set at start-up.
QString productWebSite();
QString privacyPolicyAddress();
QString organisationDomain();
