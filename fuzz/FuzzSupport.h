#pragma once

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>

namespace GwFuzz {

// LLVMFuzzerInitialize, defined once here for every target, calls this.
// A GUI application on the offscreen platform (fonts and painting need one),
// created once for the whole run; messages are kept off the output.
void startApplication();

// The fuzzer's bytes, without copying them.
QByteArray bytesOf(const uint8_t* data, size_t size);

// A small picture with every channel varying, for operations to work on.
QImage samplePicture();

// The readers that take a path get the fuzzer's bytes through this file,
// written anew for each input in a folder that lives for the whole run;
// `name` picks the file's name (and so the suffix a reader may look at).
QString writeInputFile(const QString& name, const QByteArray& bytes);

} // namespace GwFuzz
