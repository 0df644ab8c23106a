#pragma once

#include "BaseNode.h"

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
    void process(QImage& image) override;

    static QImage processXml(const QImage& image, const QString& parametersXml);

private:
    QMWidgets::ColorWidget* colorWidget;
    QMWidgets::ComboSlider* widthSlider;
};
