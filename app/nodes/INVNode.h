#pragma once

#include "BaseNode.h"

// Inverts red, green and blue; alpha stays. No options.
class INVNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "Invert";

    explicit INVNode(QWidget* parent = nullptr);

    void process(QImage& image) override;

    // The parameter text carries no keys; it is not read.
    static QImage processXml(const QImage& image, const QString& parametersXml);
};
