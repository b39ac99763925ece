// Kit-private: the Qt font behind a BFont, and its metrics. Safe on any thread once the application object
// (and with it QGuiApplication) exists; metrics are cached per thread because Qt's font engines are.
#ifndef _KIT_FONT_ENGINE_H
#define _KIT_FONT_ENGINE_H

#include <Font.h>

#include <QFont>
#include <QFontMetricsF>

namespace font_engine {

QFont ToQFont(const BFont& font);
// The metrics of a font, or NULL when no QGuiApplication exists (nothing can measure then).
const QFontMetricsF* Metrics(const BFont& font);

}

#endif
