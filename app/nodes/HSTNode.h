#pragma once

#include "BaseNode.h"

namespace QMWidgets {
class ComboSlider;
}

// Histogram stretch: clips a share of the pixels at each end and spreads the
// rest over the whole range.
class HSTNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "Histogram optimizer";

    explicit HSTNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    void process(QImage& image) override;

    static QImage processXml(const QImage& image, const QString& parametersXml);

private:
    QMWidgets::ComboSlider* leftSlider;
    QMWidgets::ComboSlider* rightSlider;
};
