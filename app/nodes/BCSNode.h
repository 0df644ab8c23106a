/*
 * Declares a node whose sliders hold the page's parameters, while the static processXml() applies
 * saved ones without a node object.
 */
#pragma once

#include "BaseNode.h"

namespace QMWidgets {
class ComboSlider;
}

// Brightness, contrast and saturation of the photo in one pass.
class BCSNode : public BaseNode {
    Q_OBJECT
public:
    // Serves as the group box title and selects the icon, so a new text needs a matching row in
    // nodeIconPath().
    static constexpr const char* OperationName = "Brightness, Contrast, Saturation";

    explicit BCSNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    void process(QImage& image) override;

    static QImage processXml(const QImage& image, const QString& parametersXml);

private:
    QMWidgets::ComboSlider* brightnessSlider;
    QMWidgets::ComboSlider* contrastSlider;
    QMWidgets::ComboSlider* saturationSlider;
};
