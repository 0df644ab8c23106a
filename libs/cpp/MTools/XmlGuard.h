#pragma once

#include <QByteArray>
#include <QString>

// A check to run on XML text from outside before a DOM is built from it.
// The DOM parser recurses once per level of nesting and expands every
// entity reference in full, so a small file can cost any amount of stack,
// time and memory. This reads the text once with a stream reader and
// refuses text nested deeper than `maximumDepth`, text whose DTD declares
// any entity (general or parameter), and text that is not well-formed XML.
// With no entity allowed the expanded text cannot be larger than the input.
bool isBoundedXml(const QString& text, int maximumDepth);

// The same check on a file's bytes, decoded as the DOM parser decodes them
// (by the XML declaration's encoding, UTF-8 when there is none).
bool isBoundedXml(const QByteArray& bytes, int maximumDepth);
