#pragma once

#include "nodes/BaseNode.h"
#include "nodes/NodeRegistry.h"
#include "nodes/Parameters.h"

#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace QMWidgets {
class ComboSlider;
}

// Scales the photo by percentages, into a pixel box keeping its
// proportions, or to an exact pixel size.
class RSZNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "Resize";

    enum Mode { Percentage = 0, MaximumPixels = 1, Pixels = 2 };

    explicit RSZNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    Operation operation() const override;

    static QImage processXml(const QImage& image, const QString& parametersXml);
    // The size the step gives an image of `input` and what it holds on the
    // way, before any pixel is decoded.
    static StepFootprint footprint(const QSize& input, const QString& parametersXml);

    // `values` holds width, height and mode. In the preview the pixel box
    // modes are skipped and an exact pixel size is capped at 700 pixels; a
    // preview image then states in "OrigSize" the size the export gives the
    // full-size photo. The result replaces the argument.
    static QImage resizeImage(QImage& image, const QVector<int>& values, bool keepAspect, bool preview);

    struct Settings {
        static constexpr const char* ModeKey = "Mode";
        static constexpr const char* WidthKey = "Width";
        static constexpr const char* HeightKey = "Height";
        static constexpr const char* KeepAspectRatioKey = "KeepAspectRatio";
        int mode = Percentage; // -1: the list has no selection
        int width = 0;
        int height = 0;
        bool keepAspect = true;

        static Settings pageDefaults() { return { Percentage, 50, 50, true }; }
        static Settings batchDefaults() { return { Percentage, 100, 100, true }; }
        // Sizes stay within what the mode's sliders offer, whatever order
        // the keys come in.
        static Settings read(const Parameters& parameters, Settings start);
        void write(QDomElement& parameters, QDomDocument document) const;
        // A preview image (one that carries its full-size photo's size) is
        // resized as the preview does it.
        static QImage apply(const QImage& image, const Settings& settings);
    };
    Settings settings() const;

private slots:
    void slotKeepAspectClicked(bool checked);
    void slotComboItemChanged(int index);
    void slotParametersChangedInternal();

private:
    QComboBox* modeBox;
    QMWidgets::ComboSlider* widthSlider;
    QMWidgets::ComboSlider* heightSlider;
    QCheckBox* keepAspectBox;
    QLabel* keepAspectLabel;
};
