#include "window/ProductMainPage.h"

#include "frame/App.h"
#include "window/Creator.h"

ProductMainPage::ProductMainPage(QWidget* parent)
    : MainPage(parent)
{
}

void ProductMainPage::slotProductFilesDropped(const QList<QUrl>& urls)
{
    if (!urls.isEmpty())
        sourcePanel()->setItems(urls);
    show();
    // The drop area delivers once per run, so this arms the rating request
    // once: on every second quit while the user keeps the reminder on.
    if (QMWidgets::App* app = QMWidgets::App::instance())
        app->setReminder(2, 1);
}
