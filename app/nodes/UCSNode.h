#pragma once

#include "nodes/BaseNode.h"
#include "nodes/Parameters.h"

#include <QColor>

namespace QMWidgets {
class ColorWidget;
class ComboSlider;
} // namespace QMWidgets

// Darkens (or tints) the photo towards its edges with a radial gradient of
// one colour. The effect is defined in proportions of the photo, so the
// downscaled preview and the full-size export look alike.
class UCSNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "Vignetting";

    explicit UCSNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    Operation operation() const override;

    static QImage processXml(const QImage& image, const QString& parametersXml);

    // `radius` in percent of the longer side, `opacity` in percent. Paints
    // on `image` and returns a copy of it.
    static QImage vignette(QImage& image, int radius, int opacity, const QColor& color);

    struct Settings {
        static constexpr const char* RadiusKey = "Radius";
        static constexpr const char* OpacityKey = "Opacity";
        static constexpr const char* ColorKey = "Color";
        static constexpr int radiusMaximum = 100;
        static constexpr int opacityMaximum = 100;
        int radius = 0;
        int opacity = 0;
        QColor color;

        static Settings pageDefaults() { return { 65, 80, QColor(Qt::black) }; }
        // The export's own defaults: a tiny radius at full opacity (127
        // percent, which the painter takes as 100) leaves almost the whole
        // photo in the colour.
        static Settings batchDefaults() { return { 2, 127, QColor(Qt::black) }; }
        static Settings read(const Parameters& parameters, Settings start);
        void write(QDomElement& parameters, QDomDocument document) const;
        static QImage apply(const QImage& image, const Settings& settings);
    };
    Settings settings() const;

private:
    QMWidgets::ComboSlider* radiusSlider;
    QMWidgets::ComboSlider* opacitySlider;
    QMWidgets::ColorWidget* colorWidget;
};
