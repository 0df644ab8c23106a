#pragma once

#include <QByteArray>
#include <QString>

// A flow writes two attributes on an element and a settings page a few; a
// start tag with more than this is refused. Qt's stream reader compares
// each attribute of a tag with every one before it, so the cost of a tag
// grows with the square of its attributes: the cap keeps the whole check
// linear in the length of the text.
constexpr int maximumXmlAttributesPerElement = 64;

// A check to run on XML text from outside before a DOM is built from it.
// The DOM parser recurses once per level of nesting and expands every
// entity reference in full, so a small file can cost any amount of stack,
// time and memory. This reads the text once with a stream reader and
// refuses text nested deeper than `maximumDepth`, text whose DTD declares
// any entity (general or parameter), text with a start tag of more than
// maximumXmlAttributesPerElement attributes, and text that is not
// well-formed XML. With no entity allowed the expanded text cannot be
// larger than the input. Comments, processing instructions and quoted
// literals that merely mention an entity declaration are no declaration.
bool isBoundedXml(const QString& text, int maximumDepth);

// The same check on a file's bytes, decoded as the DOM parser decodes them:
// by the byte-order mark, else by the XML declaration's encoding, UTF-8
// when there is neither. Bytes that are not text in that encoding are
// refused.
bool isBoundedXml(const QByteArray& bytes, int maximumDepth);
