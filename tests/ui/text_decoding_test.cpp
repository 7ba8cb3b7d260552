/*
 * Pins down how ui::shownText turns raw bytes into text: bytes that are valid UTF-8 are decoded as
 * such, and anything else is read as Latin-1, one character for each byte.
 */
#include <QTest>

#include "ui/text_decoding.h"

class TextDecodingTest : public QObject {
  Q_OBJECT
 private slots:
  void utf8_where_valid_latin1_otherwise_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << QByteArray("Razor") << QString("Razor");
    QTest::newRow("utf-8") << QByteArray("J\xc3\xb6rg") << QString::fromUtf8("J\xc3\xb6rg");
    QTest::newRow("latin-1") << QByteArray("J\xf6rg") << QString::fromUtf8("J\xc3\xb6rg");
    // A lone lead byte makes the whole text Latin-1, so c3 shows as U+00C3, written c3 83 in
    // UTF-8.
    QTest::newRow("cut utf-8") << QByteArray("ab\xc3") << QString::fromUtf8("ab\xc3\x83");
    QTest::newRow("empty") << QByteArray() << QString();
  }
  void utf8_where_valid_latin1_otherwise() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(ui::shownText({bytes.constData(), static_cast<std::size_t>(bytes.size())}), shown);
  }
};

QTEST_MAIN(TextDecodingTest)
#include "text_decoding_test.moc"
