/*
 * Declares the blur node: one radius slider for the page, and a static processXml() that works
 * from saved parameters alone.
 */
#pragma once

#include "BaseNode.h"

namespace QMWidgets {
class ComboSlider;
}

// Softens the whole photo, alpha included.
class BLRNode : public BaseNode {
    Q_OBJECT
public:
    // nodeIconPath() matches this text to find the icon, so change both together.
    static constexpr const char* OperationName = "Blur";

    explicit BLRNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    void process(QImage& image) override;

    static QImage processXml(const QImage& image, const QString& parametersXml);

private:
    QMWidgets::ComboSlider* radiusSlider;
};
