/*
 * Declares a page whose three sliders are its only state, beside a static batch function that
 * needs no page.
 */
#pragma once

#include "BaseNode.h"

namespace QMWidgets {
class ComboSlider;
}

// Scales red, green and blue each by its own factor.
class CBLNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "Color Balance";

    explicit CBLNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    void process(QImage& image) override;

    // Works from the text alone, so page defaults such as the neutral slider position play no
    // part.
    static QImage processXml(const QImage& image, const QString& parametersXml);

private:
    QMWidgets::ComboSlider* redSlider;
    QMWidgets::ComboSlider* greenSlider;
    QMWidgets::ComboSlider* blueSlider;
};
