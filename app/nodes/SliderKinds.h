#pragma once

#include "nodes/BaseNode.h"
#include "nodes/NodeRegistry.h"
#include "nodes/Parameters.h"

#include <QVector>

namespace QMWidgets {
class ComboSlider;
}

// Kinds whose options are a few whole numbers, each on a slider, and which
// differ only in the image call they make: one row of a table each
// (SliderKinds.cpp), not a file each. A kind without numbers shows "No
// options".
struct SliderField {
    const char* key;
    const char* label;
    int minimum;
    int maximum;
    int pageDefault;
    int batchDefault;
    int tickInterval;
    int singleStep;
};

struct SliderKind {
    const char* name;
    QVector<SliderField> fields;
    // The values in the order of `fields`.
    QImage (*operation)(const QImage& image, const QVector<int>& values);

    // The settings value of these kinds: one number per field.
    QVector<int> pageDefaults() const;
    QVector<int> batchDefaults() const;
    // The keys of `parameters` over `start`, each held to its field's range.
    QVector<int> read(const Parameters& parameters, QVector<int> start) const;
    void write(const QVector<int>& values, QDomElement& parameters, QDomDocument document) const;
    QImage apply(const QImage& image, const QVector<int>& values) const;
    QImage applyText(const QImage& image, const QString& parametersXml) const;
};

class SliderNode : public BaseNode {
    Q_OBJECT
public:
    SliderNode(const SliderKind& kind, QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    Operation operation() const override;

    QVector<int> settings() const;
    void setSettings(const QVector<int>& values);

    // Every row of the table.
    static const QVector<SliderKind>& kinds();
    // The registry's row of the table row named `name` (which must exist).
    static NodeKind nodeKind(const char* name);

private:
    const SliderKind& kind;
    QVector<QMWidgets::ComboSlider*> sliders;
};
