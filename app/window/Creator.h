#pragma once

#include <QImage>
#include <QList>
#include <QUrl>
#include <QWidget>

class CreatorDropArea;
class IconWidget;
class NodesOptionsPanel;
class QLabel;
class QPushButton;

// The "Original" panel: the current photo or, at the switch, the strip of
// all photos; hands the current photo to the options panel, whose render
// comes back out of this panel as imageChanged.
class Creator : public QWidget {
    Q_OBJECT
public:
    explicit Creator(NodesOptionsPanel* panel, QWidget* parent = nullptr);

    void setItems(const QList<QUrl>& urls);

    CreatorDropArea* view() const { return dropArea; }
    IconWidget* strip() const { return iconWidget; }

signals:
    void imageChanged(QImage image);
    // The photo handed to the render could not be read, for this reason
    // (empty when it was read): the result of its render is empty.
    void photoProblemChanged(const QString& problem);

public slots:
    void slotDropped(bool render);
    void slotShowModeChanged(bool on);
    void slotNext();
    void slotPrevious();

private:
    CreatorDropArea* dropArea;
    IconWidget* iconWidget;
    NodesOptionsPanel* optionsPanel;
    QLabel* titleLabel;
};
