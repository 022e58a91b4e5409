// The language tables as files in the source tree: a stripped blank, a lost
// ending or a broken line count fails here before it reaches a window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include "languages/language_table_data.h"
#include "languages/language_text.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kTableDir = QStringLiteral(VELLUMINE_SOURCE_DIR "/languages/tables");

const QStringList kAllTables = {"English", "French",   "German",  "Italian", "Russian",    "Polish",
                                "Czech",   "Finnish",  "Dutch",   "Romanian", "Arabic",    "Spanish",
                                "Afrikaans", "Swedish", "Greek",  "Latvian", "Turkish",    "Hungarian",
                                "Chinese", "Serbian",  "Portuguese", "Japanese", "Hangul"};

QByteArray ReadTableFile(const QString& name) {
  QFile f(kTableDir + "/" + name + ".txt");
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QStringList RawLines(const QByteArray& bytes) {
  QString text = QString::fromUtf8(bytes);
  if (text.endsWith('\n')) text.chop(1);
  return text.split('\n');
}

int TrailingBlanks(const QString& s) {
  int n = 0;
  while (n < s.size() && s[s.size() - 1 - n] == ' ') ++n;
  return n;
}

QString Ending(const QString& s) {
  QString t = s;
  while (t.endsWith(' ')) t.chop(1);
  if (t.endsWith("...")) return "...";
  if (t.endsWith(QChar(0x2026))) return QString(QChar(0x2026));
  return {};
}

QString Amount(const QString& s) { return s.section(' ', 0, 0); }

}  // namespace

TEST(LanguageTables, EveryTableIsInTheTreeAndEmbeddedAsItIs) {
  QStringList onDisk = QDir(kTableDir).entryList({"*.txt"}, QDir::Files);
  for (QString& n : onDisk) n.chop(4);
  QStringList expected = kAllTables;
  onDisk.sort();
  expected.sort();
  EXPECT_EQ(onDisk.join(' ').toStdString(), expected.join(' ').toStdString());
  ASSERT_EQ(EmbeddedLanguageFileNames().join(' ').toStdString(), kAllTables.join(' ').toStdString());
  for (const EmbeddedLanguageTable& t : EmbeddedLanguageTables()) {
    QByteArray embedded(reinterpret_cast<const char*>(t.Bytes), static_cast<qsizetype>(t.Size));
    EXPECT_EQ(embedded, ReadTableFile(t.Name)) << t.Name;
  }
}

TEST(LanguageTables, EveryTableKeepsTheShapeOfEnglish) {
  const QStringList english = RawLines(ReadTableFile("English"));
  ASSERT_EQ(english.size(), kLanguageTableLines);
  const QString marker = QString::fromUtf16(kSiteAddressMarker);
  for (const QString& name : kAllTables) {
    SCOPED_TRACE(name.toStdString());
    const QByteArray bytes = ReadTableFile(name);
    ASSERT_FALSE(bytes.isEmpty());
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString decoded = decoder(bytes);
    EXPECT_FALSE(decoder.hasError()) << "not valid UTF-8";
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_FALSE(bytes.contains('\t'));
    EXPECT_TRUE(bytes.endsWith('\n'));
    const QStringList lines = RawLines(bytes);
    ASSERT_EQ(lines.size(), kLanguageTableLines);
    int sameAsEnglish = 0;
    for (int n = 0; n < kLanguageTableLines; ++n) {
      SCOPED_TRACE(n);
      const QString& line = lines[n];
      const QString& en = english[n];
      EXPECT_EQ(line.trimmed().isEmpty(), en.trimmed().isEmpty()) << line.toStdString();
      EXPECT_EQ(TrailingBlanks(line), TrailingBlanks(en)) << line.toStdString();
      EXPECT_FALSE(line.startsWith(' ') && !en.startsWith(' '));
      EXPECT_EQ(Ending(line).toStdString(), Ending(en).toStdString()) << line.toStdString();
      EXPECT_EQ(line.count(marker), en.count(marker));
      EXPECT_EQ(line.contains("Vellumine"), en.contains("Vellumine"));
      if (n != 40 && line == en) ++sameAsEnglish;
    }
    EXPECT_TRUE(lines[114].endsWith("(*.vlp)|*.vlp")) << lines[114].toStdString();
    EXPECT_EQ(lines[40].toStdString(), marker.toStdString());
    for (int n = 183; n <= 189; ++n)
      EXPECT_EQ(Amount(lines[n]).toStdString(), Amount(english[n]).toStdString()) << n;
    if (name != "English") EXPECT_LT(sameAsEnglish, 20);
    if (HasFailure()) break;
  }
}

TEST(LanguageTables, EnglishReadsAsDesigned) {
  const TLanguageText en = EmbeddedLanguageText("English", "");
  ASSERT_EQ(en.Count(), kLanguageTableLines);
  EXPECT_EQ(en[2], QString::fromUtf8("Save the drawing as…"));
  EXPECT_EQ(en[4], QString::fromUtf8("Print…"));
  EXPECT_EQ(en[9], "Resize source image...");
  EXPECT_EQ(en[30], QString::fromUtf8("zoom \u2013"));
  EXPECT_EQ(en[49], "Color blending ");
  EXPECT_EQ(en[114], "Vellumine parameter files (*.vlp)|*.vlp");
  EXPECT_EQ(en[168], "Do you really wish to stop the process?");
  EXPECT_EQ(en[237], "Abstract");
  EXPECT_EQ(en[238], "");  // past the end
}

TEST(LanguageTables, TheAddressFillsItsThreeLinesAndNoMarkerIsLeft) {
  const QString marker = QString::fromUtf16(kSiteAddressMarker);
  for (const QString& name : kAllTables) {
    SCOPED_TRACE(name.toStdString());
    const TLanguageText with = EmbeddedLanguageText(name.toLatin1().constData(), "https://example.test/");
    const TLanguageText without = EmbeddedLanguageText(name.toLatin1().constData(), "");
    EXPECT_EQ(with[40].toStdString(), "https://example.test/");
    EXPECT_TRUE(with[25].contains("https://example.test/"));
    EXPECT_TRUE(with[182].contains("https://example.test/"));
    EXPECT_EQ(without[40].toStdString(), "");
    for (int n = 0; n < kLanguageTableLines; ++n) {
      EXPECT_FALSE(with[n].contains(marker)) << n;
      EXPECT_FALSE(without[n].contains(marker)) << n;
      if (n != 25 && n != 40 && n != 182) EXPECT_EQ(with[n].toStdString(), without[n].toStdString()) << n;
    }
  }
}

TEST(LanguageTables, AShortTableGivesEmptyTextsForItsMissingLines) {
  const QByteArray bytes = "a\nb \n";
  const TLanguageText t = ParseLanguageTable({reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<std::size_t>(bytes.size())}, "");
  EXPECT_EQ(t.Count(), 2);
  EXPECT_EQ(t[1].toStdString(), "b ");
  EXPECT_EQ(t[2].toStdString(), "");
  EXPECT_EQ(t[-1].toStdString(), "");
}
