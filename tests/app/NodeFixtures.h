// What the node tests share: loading parameter keys into a page, reading
// back what the page saves, and finding a form row's control.
#pragma once

#include "nodes/BaseNode.h"
#include "nodes/Parameters.h"

#include <QDomDocument>
#include <QLabel>
#include <QtTest>

namespace NodeFixtures {

// The text the page saves under `key` (the last occurrence), or an empty
// text when it saves none.
inline QString valueOf(const BaseNode& node, const QString& key)
{
    QString value;
    Parameters::fromXml(node.toXmlString()).readText(key, value);
    return value;
}

// Loads the parameter elements `children` as a flow document would.
inline void load(BaseNode& node, const QString& children)
{
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral("<Parameters>%1</Parameters>").arg(children)));
    node.loadFromDom(document.documentElement());
}

// The page's label of that text, or null.
inline QLabel* labelOf(const QWidget& page, const QString& text)
{
    for (QLabel* label : page.findChildren<QLabel*>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

// The control a form row labelled `label` holds.
template <class Control> Control* field(const QWidget& page, const QString& label)
{
    QLabel* found = labelOf(page, label);
    return found ? qobject_cast<Control*>(found->buddy()) : nullptr;
}

} // namespace NodeFixtures
