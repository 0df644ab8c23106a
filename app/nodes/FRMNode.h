#pragma once

#include "nodes/BaseNode.h"
#include "nodes/NodeRegistry.h"
#include "nodes/Parameters.h"

#include <QColor>

namespace QMWidgets {
class ColorWidget;
class ComboSlider;
} // namespace QMWidgets

// A coloured border around the photo, its width a percentage of the photo's
// width.
class FRMNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "Frame";

    explicit FRMNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    Operation operation() const override;

    static QImage processXml(const QImage& image, const QString& parametersXml);
    // The size the step gives an image of `input` and what it holds on the
    // way, before any pixel is decoded.
    static StepFootprint footprint(const QSize& input, const QString& parametersXml);

    struct Settings {
        static constexpr const char* WidthKey = "Width";
        static constexpr const char* ColorKey = "Color";
        static constexpr int widthMaximum = 100;
        int width = 0; // percent of the photo's width
        QColor color;

        // The page's swatch starts with its own colour, green.
        static Settings pageDefaults() { return { 2, QColor(0, 255, 0) }; }
        static Settings batchDefaults() { return { 0, QColor(Qt::black) }; }
        static Settings read(const Parameters& parameters, Settings start);
        void write(QDomElement& parameters, QDomDocument document) const;
        static QImage apply(const QImage& image, const Settings& settings);
    };
    Settings settings() const;

private:
    QMWidgets::ColorWidget* colorWidget;
    QMWidgets::ComboSlider* widthSlider;
};
