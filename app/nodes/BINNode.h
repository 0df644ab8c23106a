/*
 * Declares the binarization node: one slider for the page, and a static processXml() that works
 * from saved parameters alone.
 */
#pragma once

#include "BaseNode.h"

namespace QMWidgets {
class ComboSlider;
}

// Turns every colour channel fully on or off at a threshold.
class BINNode : public BaseNode {
    Q_OBJECT
public:
    // nodeIconPath() matches this text to find the icon, so change both together.
    static constexpr const char* OperationName = "Binarization";

    explicit BINNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    void process(QImage& image) override;

    static QImage processXml(const QImage& image, const QString& parametersXml);

private:
    QMWidgets::ComboSlider* thresholdSlider;
};
