#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

class ItemsModel;
class QLabel;
class QVBoxLayout;
class QWidget;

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

// The main page and its preview boxes grow in three steps with the screen:
// by the width of its work area (the screen less the task bars), and a
// step smaller while the page would be taller than the work area. Only
// below the smallest step does the page not fit, and scrolls.
int pageStep(const QSize& workArea, bool promotedApp);
// The page's size at `step`, taller when another program is promoted.
QSize pageStepSize(int step, bool promotedApp);
// Side of the square preview boxes at `step`.
int previewSizeAtStep(int step);

// The primary screen's work area; empty without a screen.
QSize workAreaSize();
// Whether the page has the advertisement bar of a promoted program.
bool pageHasPromotedApp();
// Side of the square preview boxes of the main page on this screen.
int previewSize();

// What the source and result boxes show in place of a photo that could not
// be read: `problem`, the line the photo list shows for it.
QString unreadablePhotoText(const QString& problem);
// Shows `problem` in `box` as unreadablePhotoText, word-wrapped to the
// box; an empty `problem` clears the box's text.
void showPhotoProblem(QLabel* box, const QString& problem);

// Sizes a box's photo counter for `widest`, the widest text it shows for
// the photos in the list (the last one's "M of M"), in a row `room` pixels
// wide: at the font it inherits where that text fits, else at a smaller
// one, so that no count is cut off.
void fitPhotoCounter(QLabel* counter, const QString& widest, int room);

// A box's layout of its step buttons, one at each side, and under them its
// photo counter, which has the box's width to itself: between the step
// buttons "1 of 30" was cut off. Returns the layout for what the box adds.
QVBoxLayout* layOutStepsAndCounter(QWidget* box, QWidget* previous, QWidget* next, QLabel* counter);
