#pragma once

#include "BaseNode.h"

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
    void process(QImage& image) override;

    static QImage processXml(const QImage& image, const QString& parametersXml);

    // `radius` in percent of the longer side, `opacity` in percent. Paints
    // on `image` and returns a copy of it.
    static QImage vignette(QImage& image, int radius, int opacity, const QColor& color);

private:
    QMWidgets::ComboSlider* radiusSlider;
    QMWidgets::ComboSlider* opacitySlider;
    QMWidgets::ColorWidget* colorWidget;
};
