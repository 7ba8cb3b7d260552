/*
 * Text with even one invalid or cut-off UTF-8 sequence is decoded again as a whole in Latin-1,
 * never as a mixture.
 */
#include "ui/text_decoding.h"

#include <QStringDecoder>

namespace ui {

QString shownText(std::string_view bytes) {
  const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(view);
  if (!utf8.hasError()) return text;
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace ui
