#pragma once

#include "BaseNode.h"

// Red, green and blue become their mean. No options.
class GRSNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "Grayscale";

    explicit GRSNode(QWidget* parent = nullptr);

    void process(QImage& image) override;

    // The parameter text carries no keys; it is not read.
    static QImage processXml(const QImage& image, const QString& parametersXml);
};
