#pragma once

#include "nodes/BaseNode.h"
#include "nodes/NodeRegistry.h"
#include "nodes/Parameters.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class DirectionsWidget;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QFormLayout;
class QFrame;
class QGroupBox;
class QLabel;
class QLayout;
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

    // The kind's settings value, copied into each drawing. The initial
    // values are the batch function's defaults for missing keys (the logo
    // excepted: batchDefaults() names the built-in one).
    struct WMRParams {
        static constexpr const char* ModeKey = "Mode";
        static constexpr const char* SizeKey = "Size";
        static constexpr const char* TextKey = "Text";
        static constexpr const char* PositionKey = "Position";
        static constexpr const char* ExpandKey = "Expand";
        static constexpr const char* BoldKey = "Bold";
        static constexpr const char* ItalicKey = "Italic";
        static constexpr const char* UnderlinedKey = "Underlined";
        static constexpr const char* XOffsetKey = "XOffset";
        static constexpr const char* YOffsetKey = "YOffset";
        static constexpr const char* PercentModeKey = "PercentMode";
        static constexpr const char* TransparencyKey = "Transparency";
        static constexpr const char* ColorKey = "Color";
        static constexpr const char* BackgroundKey = "Background";
        static constexpr const char* BackgroundEnabledKey = "BackgroundEnabled";
        static constexpr const char* FontKey = "Font";
        static constexpr const char* ImageDataKey = "ImageData";
        static constexpr const char* ImageNameKey = "ImageName";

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
        // The logo as it travels: empty for the built-in logo, which every
        // installation has, else the data URI `logo` was decoded from. A
        // logo travels by this, never by its editable name.
        QString imageData;
        // A document's logo is decoded where it is drawn, not where it is
        // read: the window loads a flow without decoding its pictures on
        // its own thread, and the export's threads take every photo's logo
        // from one decoded copy (LogoCache). While set, `logo` is still to
        // be decoded from `imageData`.
        bool logoPending = false;
        QString imageName;
        int pixelMode = 0; // 0: size and offsets in percent; else pixels

        static WMRParams pageDefaults();
        static WMRParams batchDefaults();
        // Numbers are held to the ranges the page offers (the size may stay
        // at its default 0); a hand-edited document cannot ask for more.
        static WMRParams read(const Parameters& parameters, WMRParams start);
        void write(QDomElement& parameters, QDomDocument document) const;
        static QImage apply(const QImage& image, const WMRParams& params);
        // `logo`, or the picture `imageData` holds while that is pending.
        QImage decodedLogo() const;
        // What the step holds for an image of `input` size besides it.
        static StepFootprint footprint(const QSize& input, const WMRParams& params);
    };

    // The page's settings value.
    WMRParams settings() const;
    void setSettings(const WMRParams& params);

    // A picked logo file as the page takes it: read whole, scaled down to
    // the largest side a flow document can carry (keeping its proportions)
    // and passed through the data URI it travels as, so the preview draws
    // what the export and a saved flow draw. A null image when the file is
    // no picture.
    static QImage pickedLogo(const QString& path, QString* imageData);

    explicit WMRNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    Operation operation() const override;

    static QImage processXml(const QImage& image, const QString& parametersXml);
    // The size the step gives an image of `input` and what it holds on the
    // way, before any pixel is decoded.
    static StepFootprint footprint(const QSize& input, const QString& parametersXml);
    // The step read once for a run, its logo decoded once and kept by the
    // step: no photo reads the data URI again or waits for the logo cache.
    static PreparedStep prepare(const Parameters& parameters);

    // Paints the watermark on `image` in place and returns it, or returns a
    // null image when the watermark could not be drawn. What it keeps
    // between calls (found text sizes, the painted text of an export) never
    // changes a result, so any thread may call it. On a preview whose
    // "OrigSize" states the photo's size the text is laid out for that size
    // and drawn scaled, so it stands where the export's does.
    static QImage drawWatermark(QImage& image, const WMRParams& params);

    // A watermark is a line or a few words. Longer text, however it comes
    // (typed, pasted, from a flow document), is cut to this many UTF-16
    // units, and a letter keeps at most this many combining marks after it:
    // as many as any text in a real script carries (the stream-safe format
    // of Unicode allows thirty; Biblical Hebrew and Tibetan stacks carry
    // five and more), while a pile of thousands on one letter would cost as
    // much to draw as a page of text.
    static constexpr int maximumTextLength = 200;
    static constexpr int maximumMarksPerLetter = 30;
    // The text as it is drawn and kept: `text` with the marks past the limit
    // on a letter left out, cut to `length` UTF-16 units between two
    // characters as a reader sees them (never inside a surrogate pair, nor
    // between a letter and its marks or inside an emoji sequence).
    static QString boundedText(const QString& text, int length = maximumTextLength);

    // The pixel size of a percent-mode text: the first size at which the
    // text (in `font`, styles already applied) is wider than targetWidth,
    // searched by doubling and then by halving the interval the doubling
    // ended in (text widths grow with the size). Text that never gets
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
    QMWidgets::ComboSlider* pageSlider(int minimum, int maximum);
    void buildTextField();
    void buildStyleButtons();
    void buildOffsetsBox();
    void buildColorFields();
    void buildLogoField();
    void buildLabels();
    QFormLayout* buildKindForm();
    QLayout* buildPlacementForm();
    QFrame* buildSeparator();
    void connectControls();

    void setSizeControlsEnabled(bool enabled);
    void showTextCutNote();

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

    QLabel* kindLabel;
    QLabel* logoLabel;
    QLabel* expandLabel;
    QLabel* textLabel;
    QLabel* fontLabel;
    QLabel* textColorLabel;
    QLabel* backgroundLabel;
    QLabel* transparencyLabel;
    QLabel* sizeLabel;
    QLabel* positionLabel;
    QLabel* modeLabel;
    QLabel* textCutNote;
    // The text shown was cut from a longer one (loaded, typed or pasted);
    // the validator marks a cut before the edit that made it is reported.
    bool textCut = false;
    bool textCutPending = false;

    QImage logo;
    bool logoPending = false;
    QString logoData;
};
