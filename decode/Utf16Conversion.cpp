// UTF-8 and UTF-16LE conversions. Malformed input is replaced, not refused.
#include "DecodeFamilies.h"

#include <QByteArray>
#include <QString>

#include <climits>

void Utf8ToUtf16Le(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    out.clear();
    if (n > size_t(INT_MAX)) return;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(in), qsizetype(n));
    out.resize(size_t(text.size()) * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        out[size_t(i) * 2] = uint8_t(unit & 0xFF);
        out[size_t(i) * 2 + 1] = uint8_t(unit >> 8);
    }
}

void Utf16LeToUtf8(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    out.clear();
    // An odd last byte is not part of any code unit.
    const size_t units = n / 2;
    QString text(qsizetype(units), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(text.data());
    for (size_t i = 0; i < units; ++i)
        dst[i] = char16_t(in[2 * i] | in[2 * i + 1] << 8);
    const QByteArray utf8 = text.toUtf8();
    out.assign(utf8.begin(), utf8.end());
}
