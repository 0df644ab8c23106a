#include "window/CommonData.h"

#include "frame/App.h"
#include "window/ItemsModel.h"

CommonData* CommonData::instance()
{
    static CommonData* const data = new CommonData;
    return data;
}

CommonData::CommonData(QObject* parent)
    : QObject(parent)
    , m_model(new ItemsModel(this))
{
}

QList<QUrl> CommonData::urls() const
{
    return m_model->urls();
}

int previewSizeForWidth(int desktopWidth)
{
    if (desktopWidth <= 1024)
        return 145;
    if (desktopWidth <= 1280)
        return 240;
    return 360;
}

int previewSize()
{
    // Asked anew each time, so widgets made after a change of the desktop
    // follow it.
    return previewSizeForWidth(QMWidgets::App::desktopSize().width());
}
