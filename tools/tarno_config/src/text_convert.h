#pragma once
// Settings texts are bytes; the form shows them as UTF-8.

#include <QString>

#include "tarno_support/string.h"

namespace tarno_config {

inline QString ToQString(const tarno_support::String& text)
{
    return QString::fromUtf8(text.Text(), text.Length());
}

inline tarno_support::String ToString(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    return tarno_support::String(bytes.constData(), static_cast<std::int32_t>(bytes.size()));
}

} // namespace tarno_config
