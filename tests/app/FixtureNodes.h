// Small node kinds for the tests of the node base and the preview pipeline:
// they use the same contract as the program's kinds (keys, page, pool task,
// batch function) with operations simple enough to predict by hand.
#pragma once

#include "nodes/BaseNode.h"
#include "nodes/Parameters.h"

#include <QAtomicPointer>
#include <QColor>
#include <QImage>
#include <QSemaphore>
#include <QThread>

namespace Fixture {

// The thread that ran the last fixture operation.
inline QAtomicPointer<QThread>& operationThread()
{
    static QAtomicPointer<QThread> thread;
    return thread;
}

// Adds `amount` to the red channel of every pixel, clamped to 0..255.
inline QImage addRed(const QImage& image, int amount)
{
    operationThread().storeRelaxed(QThread::currentThread());
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const int red = qBound(0, qRed(row[x]) + amount, 255);
            row[x] = qRgba(red, qGreen(row[x]), qBlue(row[x]), qAlpha(row[x]));
        }
    }
    return result;
}

// Values of the "Fixture" kind. Its page defaults and batch defaults are the
// same, so one table of reading rules can be checked on both readers.
struct Values {
    int amount = 5;
    bool flag = true;
    QColor tint = QColor(0, 255, 0);
    QString label = QStringLiteral("x");
};

// A kind with one key of each value type.
class FixtureNode : public BaseNode {
public:
    static constexpr const char* OperationName = "Fixture";

    explicit FixtureNode(QWidget* parent = nullptr)
        : BaseNode(QString::fromUtf8(OperationName), parent)
    {
        setNodeIcon(name());
    }

    const Values& values() const { return m_values; }
    void setAmount(int amount)
    {
        if (amount == m_values.amount)
            return;
        m_values.amount = amount;
        emit parametersChanged();
    }

    void loadParameters(const QDomNode& parameters) override
    {
        for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
            if (entry.key == QLatin1String("Amount"))
                Parameters::toInt(entry.text, m_values.amount);
            else if (entry.key == QLatin1String("Flag"))
                m_values.flag = Parameters::toBool(entry.text);
            else if (entry.key == QLatin1String("Tint"))
                m_values.tint = Parameters::toColor(entry.text);
            else if (entry.key == QLatin1String("Label"))
                m_values.label = entry.text;
        }
    }

    void saveParameters(QDomElement& parameters, QDomDocument document) const override
    {
        Parameters::append(
            parameters, document, QStringLiteral("Amount"), Parameters::intText(m_values.amount));
        Parameters::append(parameters, document, QStringLiteral("Flag"), Parameters::boolText(m_values.flag));
        Parameters::append(
            parameters, document, QStringLiteral("Tint"), Parameters::colorText(m_values.tint));
        Parameters::append(parameters, document, QStringLiteral("Label"), m_values.label);
    }

    Operation operation() const override
    {
        return [amount = m_values.amount](const QImage& image) { return addRed(image, amount); };
    }

    static Values batchValues(const QString& parametersXml)
    {
        Values values;
        const Parameters parameters = Parameters::fromXml(parametersXml);
        parameters.readInt(QStringLiteral("Amount"), values.amount);
        parameters.readBool(QStringLiteral("Flag"), values.flag);
        parameters.readColor(QStringLiteral("Tint"), values.tint);
        parameters.readText(QStringLiteral("Label"), values.label);
        return values;
    }

    static QImage processXml(const QImage& image, const QString& parametersXml)
    {
        return addRed(image, batchValues(parametersXml).amount);
    }

private:
    Values m_values;
};

// A kind without keys: its element holds Active alone.
class PlainNode : public BaseNode {
public:
    static constexpr const char* OperationName = "Plain";

    explicit PlainNode(QWidget* parent = nullptr)
        : BaseNode(QString::fromUtf8(OperationName), parent)
    {
    }

    static QImage processXml(const QImage& image, const QString&) { return image; }
};

// Holds a render in the middle of the flow until the test opens it, for at
// most a few seconds, so a render that waits for it on the wrong thread
// shows as a failure rather than a hang.
struct HoldGate {
    QSemaphore entered;
    QSemaphore open;
    QAtomicInt left;

    void reset()
    {
        entered.tryAcquire(entered.available());
        open.tryAcquire(open.available());
        left.storeRelaxed(0);
    }
};

inline HoldGate& holdGate()
{
    static HoldGate gate;
    return gate;
}

// A kind whose batch function waits at the gate. The live preview's
// operation passes the image through, so only a render through the batch
// functions, as the full-size view makes it, is held.
class HoldNode : public BaseNode {
public:
    static constexpr const char* OperationName = "Hold";

    explicit HoldNode(QWidget* parent = nullptr)
        : BaseNode(QString::fromUtf8(OperationName), parent)
    {
    }

    static QImage processXml(const QImage& image, const QString&)
    {
        operationThread().storeRelaxed(QThread::currentThread());
        holdGate().entered.release();
        holdGate().open.tryAcquire(1, 60000);
        holdGate().left.ref();
        return image;
    }
};

} // namespace Fixture
