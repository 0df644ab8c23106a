#pragma once

#include "nodes/BaseNode.h"
#include "nodes/NodeRegistry.h"
#include "nodes/Parameters.h"

#include <QVector>

class QComboBox;

namespace QMWidgets {
class ComboSlider;
}

// Cuts margins off the four sides, in percent of the photo's size or in
// pixels of the full-size photo.
class CRPNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "Crop";

    explicit CRPNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    Operation operation() const override;

    static QImage processXml(const QImage& image, const QString& parametersXml);
    // The size the step gives an image of `input` and what it holds on the
    // way, before any pixel is decoded.
    static StepFootprint footprint(const QSize& input, const QString& parametersXml);

    // `margins` holds left, right, top and bottom. Percentages are taken of
    // the width (left, right) and the height (top, bottom). Pixel margins
    // are scaled by the image's width over the "OrigSize" width when the
    // image is a downscaled preview. Margins that meet or overlap leave an
    // empty image.
    static QImage cropImage(const QImage& image, const QVector<int>& margins, bool percent);

    struct Settings {
        static constexpr const char* LeftKey = "Left";
        static constexpr const char* RightKey = "Right";
        static constexpr const char* TopKey = "Top";
        static constexpr const char* BottomKey = "Bottom";
        static constexpr const char* PercentageModeKey = "PercentageMode";
        QVector<int> margins { 0, 0, 0, 0 }; // left, right, top, bottom
        bool percent = true;

        static Settings pageDefaults() { return {}; }
        static Settings batchDefaults() { return {}; }
        // Flow text may carry any number; cropImage ends percentages at 100
        // and pixel margins at the image's size.
        static Settings read(const Parameters& parameters, Settings start);
        void write(QDomElement& parameters, QDomDocument document) const;
        static QImage apply(const QImage& image, const Settings& settings);
    };
    Settings settings() const;

private slots:
    void slotModeChanged(int index);

private:
    QComboBox* modeBox;
    QMWidgets::ComboSlider* leftSlider;
    QMWidgets::ComboSlider* rightSlider;
    QMWidgets::ComboSlider* topSlider;
    QMWidgets::ComboSlider* bottomSlider;

    QVector<QMWidgets::ComboSlider*> marginSliders() const;
    void setUnits(bool percent);
};
