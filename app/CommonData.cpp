/*
 * Hands out one lasting object that owns the photo model, and turns the desktop's width into the
 * edge length for previews.
 */
#include "CommonData.h"

#include "App.h"

#if __has_include("ItemsModel.h")
#include "ItemsModel.h"
#define GLINTWAVE_ITEMS_MODEL 1
#endif

CommonData* CommonData::instance()
{
    // Built on the first call and held by a plain pointer, so no static destructor takes it down
    // at exit.
    static CommonData* const data = new CommonData;
    return data;
}

CommonData::CommonData(QObject* parent)
    : QObject(parent)
{
#ifdef GLINTWAVE_ITEMS_MODEL
    m_model = new ItemsModel(this);
#endif
}

QList<QUrl> CommonData::urls() const
{
#ifdef GLINTWAVE_ITEMS_MODEL
    return m_model->urls();
#else
    return QList<QUrl>();
#endif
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
