#pragma once

#include "BaseNode.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class DirectionsWidget;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace QMWidgets {
class ColorWidget;
class ComboSlider;
} // namespace QMWidgets

// Stamps a text or a logo onto the photo at one of nine anchor positions.
class WMRNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "Watermark";

    // A snapshot of the options, copied into each drawing. The initial
    // values are the batch function's defaults for missing keys (the logo
    // excepted: processXml loads the built-in one).
    struct WMRParams {
        int kind = 0; // 0 text, 1 image, anything else draws nothing
        QString text;
        int xOffset = 0; // positive moves right
        int yOffset = 0; // positive moves up
        QFont font;
        bool bold = false;
        bool italic = false;
        bool underlined = false;
        int size = 0; // percent of the image width, or pixels
        int position = 8; // Direction
        int transparency = 127; // percent; 0 opaque, 100 invisible
        QColor textColor = Qt::white;
        QColor backgroundColor = Qt::black;
        bool backgroundEnabled = true;
        bool expand = false; // image kind: stretch the logo over the image
        QImage logo;
        QString imageName;
        int pixelMode = 0; // 0: size and offsets in percent; else pixels
    };

    explicit WMRNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    void process(QImage& image) override;

    static QImage processXml(const QImage& image, const QString& parametersXml);

    // Paints the watermark on `image` in place and returns it, or returns a
    // null image when the watermark could not be drawn. What it keeps
    // between calls (found text sizes, the painted text of an export) never
    // changes a result, so any thread may call it.
    static QImage drawWatermark(QImage& image, const WMRParams& params);

    // The pixel size of a percent-mode text: the first size at which the
    // text (in `font`, styles already applied) is wider than targetWidth,
    // searched by doubling and then by single steps. Text that never gets
    // wider (zero-width characters, no fonts installed) stops at `bound`.
    // Results are remembered per text, font, target and bound.
    static int searchPixelSize(const QFont& font, const QString& text, int targetWidth, int bound);
    // The same search without the memory, for comparison.
    static int searchPixelSizeUncached(const QFont& font, const QString& text, int targetWidth, int bound);

    // The names of the positions in flow documents; anything outside 0..7
    // is written as "BottomRight". directionFromName gives -1 for a text that
    // is not exactly one of the nine names.
    static QString directionName(int direction);
    static int directionFromName(const QString& name);

    // The built-in logo (":/tarnvel.png"), loaded once.
    static QImage builtInLogo();
    static const char* const builtInLogoName;

private slots:
    void slotPercentModeChanged(int index);
    void slotKindChanged(int index);
    void slotWMRBrowse();
    void slotShrinkClicked(bool checked);

private:
    void setSizeControlsEnabled(bool enabled);
    WMRParams pageParams() const;

    QComboBox* kindBox;
    QMWidgets::ComboSlider* sizeSlider;
    QLineEdit* textEdit;
    DirectionsWidget* directions;
    QPushButton* expandButton;
    QPushButton* boldButton;
    QPushButton* italicButton;
    QPushButton* underlinedButton;
    QGroupBox* offsetsBox;
    QSpinBox* xOffsetBox;
    QSpinBox* yOffsetBox;
    QLabel* xUnitLabel;
    QLabel* yUnitLabel;
    QComboBox* percentModeBox;
    QMWidgets::ComboSlider* transparencySlider;
    QMWidgets::ColorWidget* textColorWidget;
    QMWidgets::ColorWidget* backgroundColorWidget;
    QCheckBox* backgroundCheck;
    QFontComboBox* fontBox;
    QLineEdit* logoEdit;
    QPushButton* browseButton;

    QLabel* logoLabel;
    QLabel* expandLabel;
    QLabel* textLabel;
    QLabel* fontLabel;
    QLabel* textColorLabel;
    QLabel* backgroundLabel;
    QLabel* sizeLabel;
    QLabel* positionLabel;

    QImage logo;
};
