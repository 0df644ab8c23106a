/*
 * Declares a page with one slider, whose value process uses and the load and save methods exchange
 * with the flow document; processXml does the same scaling from text, without a page.
 */
#pragma once

#include "BaseNode.h"

namespace QMWidgets {
class ComboSlider;
}

// The "noise cleaner": scales red, green and blue by one percentage.
class NCLNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "Noise Cleaner";

    explicit NCLNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    void process(QImage& image) override;

    static QImage processXml(const QImage& image, const QString& parametersXml);

private:
    QMWidgets::ComboSlider* binSlider;
};
