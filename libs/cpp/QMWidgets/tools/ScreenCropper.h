#pragma once

#include <QFrame>
#include <QPixmap>
#include <QRect>
#include <QString>

#include "tools/ToolCursor.h"

class QAction;

namespace QMWidgets {

// Grabs the primary screen, shows the grab over the whole screen and lets the
// user drag out a rectangle; the cropped part goes to the owner through
// done(QPixmap). slotSave() writes the crop as "ScreenShot_<date>.png". The
// owner connects slotSave() where crops are to be kept, and deletes the
// cropper; closing the window only hides it, for the next grabScreen().
class ScreenCropper : public QFrame {
    Q_OBJECT
public:
    explicit ScreenCropper(QWidget* parent = nullptr);

    void setHelpText(const QString& text);
    void resetView();
    QPixmap croppedPixmap() const;
    // Writes the crop as PNG to `fileName` (a new file or a regular one),
    // whole or not at all; false with no crop. slotSave() names the file.
    bool saveTo(const QString& fileName) const;
    void setShowMode(int mode);
    QString helpText() const;
    QString shortHelpText() const;

    // Read access for owners and tests.
    QString saveFolder() const { return m_saveFolder; }
    QRect selection() const { return m_selection; }
    bool isSelecting() const { return m_selecting; }
    bool opensLocation() const { return m_openLocation; }
    // The help box of a window of the given size, inset by width / divisor at
    // the sides and height / 2.5 at the top and bottom.
    static QRect helpBox(const QSize& window, double sideDivisor);

signals:
    void done();
    void done(const QPixmap& pixmap);
    void saved();
    void closed();
    void escaped();

public slots:
    virtual void grabScreen();

protected slots:
    virtual void slotClose();
    void slotSave();

protected:
    virtual void initSaveLocation();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

    void showByMode();
    void drawHelpBox(QPainter& painter, int pixelSize, double sideDivisor);
    // Taken off the application again when the tool closes.
    ToolCursor m_toolCursor;

    QPixmap m_grabbedPixmap;
    bool m_selecting = false;
    QRect m_selection { QPoint(0, 0), QPoint(0, 0) };
    QString m_saveFolder;
    QString m_locationPhrase;
    QString m_customHelpText;
    QPixmap m_croppedPixmap;
    bool m_openLocation = false;
    int m_showMode = 0;
    QPixmap m_shownPixmap;
    double m_sizeFactor = 1.0;

private:
    void initCropperSaveLocation();
};

} // namespace QMWidgets
