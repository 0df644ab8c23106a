#pragma once

#include "batch/ExportSettings.h"

#include <QFrame>
#include <QImage>
#include <QSize>

class BatchDialog;
class ImagePreview;
class ImageViewDialog;
class NodesOptionsPanel;
class QLabel;

// The "Result" panel: the rendered current photo, steps to the other
// photos, the full-size view, and the start of the export.
class Representor : public QFrame {
    Q_OBJECT
public:
    explicit Representor(NodesOptionsPanel* panel, QWidget* parent = nullptr);
    ~Representor() override;

    ImagePreview* previewBox() const { return preview; }
    ImageViewDialog* fullSizeDialog() const { return viewDialog; }
    BatchDialog* exportDialog() const { return batchDialog; }

    // The full-size dialog's size on a desktop of `desktop` pixels: 70 % of
    // each side, the factor taken in single precision and the product
    // truncated.
    static QSize viewDialogSize(const QSize& desktop);
    // What an export run is told: the settings the export settings dialog
    // stored and the photos loaded now.
    static ExportSettings exportSettings();

signals:
    void next();
    void previous();
    void realSizeRequired();

public slots:
    void slotSetImage(QImage image);
    void slotSetPhotoProblem(const QString& problem);
    // Public so that the page can connect the flow panel's request to it.
    void slotRunBatchClicked();

private slots:
    void slotPreview();

private:
    ImagePreview* preview;
    ImageViewDialog* viewDialog;
    // Made once, without a parent, and reused for every export.
    BatchDialog* batchDialog;
    NodesOptionsPanel* optionsPanel;
    QLabel* titleLabel;
    // The last preview, shown by the full-size view while its render runs.
    QImage lastPreview;
};
