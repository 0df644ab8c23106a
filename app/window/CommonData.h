#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class ItemsModel;

// The few facts the main page's panels all need, kept in one process-wide
// object so that the panels hold no references to one another: the photo
// list, how many photos there are, which one is current, and whether renders
// are downscaled previews. Created on first use and never destroyed.
class CommonData : public QObject {
    Q_OBJECT
public:
    static CommonData* instance();

    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index) { m_currentIndex = index; }

    bool isPreviewMode() const { return m_previewMode; }
    void setPreviewMode(bool previewMode) { m_previewMode = previewMode; }

    ItemsModel* model() const { return m_model; }
    // A copy of the photo list: the export's input.
    QList<QUrl> urls() const;

private:
    explicit CommonData(QObject* parent = nullptr);

    int m_count = 0;
    int m_currentIndex = 0;
    bool m_previewMode = true;
    ItemsModel* m_model;
};

// Side of the square preview boxes of the main page, by the desktop width.
int previewSize();
int previewSizeForWidth(int desktopWidth);
