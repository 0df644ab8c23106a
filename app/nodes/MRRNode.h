#pragma once

#include "nodes/BaseNode.h"
#include "nodes/Parameters.h"

class QPushButton;

// Flips the photo left to right, top to bottom, or both.
class MRRNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "Mirror";

    explicit MRRNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    Operation operation() const override;

    static QImage processXml(const QImage& image, const QString& parametersXml);

    struct Settings {
        static constexpr const char* HorizontalKey = "Horizontal";
        static constexpr const char* VerticalKey = "Vertical";
        bool horizontal = true;
        bool vertical = false;

        static Settings pageDefaults() { return { true, false }; }
        static Settings batchDefaults() { return { true, false }; }
        static Settings read(const Parameters& parameters, Settings start);
        void write(QDomElement& parameters, QDomDocument document) const;
        static QImage apply(const QImage& image, const Settings& settings);
    };
    Settings settings() const;

private:
    // Flips about the vertical axis (key "Horizontal").
    QPushButton* mirrorVButton;
    // Flips about the horizontal axis (key "Vertical").
    QPushButton* mirrorHButton;
};
